#pragma once
// Writing a file under the size limit of the options: the prepared picture is encoded in
// memory at the qualities (lossy formats) and sizes the search asks for, and the best file
// that fits is written, complete or not at all.
#include <cstdint>
#include <functional>

#include "engine/ConversionOptions.h"
#include "engine/ConversionOutcome.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/SaveOptions.h"
#include "imaging/picture/CxImage.h"

// `picture` is ready to be written; `shrinkFrom` is the same picture before its colour
// depth was set, from which smaller trials are resampled and then finished by `finish`
// (the depth step). Sets outcome.sizeFit when the file is written; fails, writing
// nothing, when even the lowest quality at the smallest size is too large.
bool WriteWithinSize(const ConversionOptions& options, uint32_t outputType, const ImageFormat& output,
                     const SaveOptions& saveOptions, CxImage& picture, const CxImage& shrinkFrom,
                     const std::function<void(CxImage&)>& finish, ConversionOutcome& outcome);
