#pragma once
// The presets a new user finds: the conversions people run week after week.
#include <string>
#include <utility>
#include <vector>

#include "settings/Presets.h"

// Each holds the settings that shape the pictures (format, quality, size, metadata, dates,
// depth, effects...), at their defaults where the recipe says nothing, and leaves where the
// files come from and go and how they are named to the user (the email copy alone names
// its files "<name>-email").
std::vector<std::pair<std::wstring, PresetValues>> StarterPresets();
