#pragma once
// Converts one source file into one output file: load, name, output folder, overwrite
// rule, target size, effects, colour depth, save.
#include <string>

#include "engine/ConversionOptions.h"
#include "engine/ConversionOutcome.h"
#include "naming/NameTemplate.h"

// The source is sourceRoot + relativeFolder + "/" + fileName (relativeFolder is "" or
// "/a/b"). True when the output file was saved; false when the file is no picture, its
// output exists and overwriting is off, or saving failed. `outcome`, when given, says
// which. Every file that loads uses up one number of the run's template.
bool ConvertOneFile(const ConversionOptions& options, NameTemplate& nameTemplate,
                    const std::wstring& sourceRoot, const std::wstring& relativeFolder,
                    const std::wstring& fileName, ConversionOutcome* outcome = nullptr);
