#pragma once
// A JPEG file's header as Load sees the picture it holds, read without decoding a pixel.
#include <cstdint>
#include <optional>
#include <span>

#include "imaging/formats/jpeg/JpegHeader.h"

// The header with the blocks Load keeps, the resolution and the orientation Load takes
// from them (ImageLoad.cpp); nothing when the file is no JPEG whose header can be read.
std::optional<codecs::JpegHeader> LoadJpegHeader(std::span<const uint8_t> file);
