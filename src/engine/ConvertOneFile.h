#pragma once
// Converts one source file into one output file, in the steps a run takes: load, name
// (output folder, overwrite rule), then the picture's shape, colour depth and save.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/ConversionOptions.h"
#include "engine/ConversionOutcome.h"
#include "engine/LoadedSource.h"
#include "engine/Resizers.h"
#include "engine/SharedSource.h"
#include "naming/NameTemplate.h"

// A run that converts several files at once takes the steps so: loading and writing on
// any thread, naming and the overwrite rule one file at a time in listing order. Each
// step that ends the file's conversion answers so (false from the first three, true from
// KeepsExistingOutput) and sets `outcome`. Every file that loads uses up one number of
// the run's template.

// Clears `outcome` and loads the source, noting its file times; false when it is no
// picture (NotAPicture), a file that cannot be read or a picture that cannot be decoded
// (Failed), or no regular file (NotRegularFile). A JPEG that goes into
// JPEG XL as its DCT data, as the options and its header tell, is kept as read, no pixel
// of it decoded; every other source is decoded, a camera raw as the options say, and
// with shrinkOnLoad a JPEG may decode at a reduced scale that still covers its output size.
bool LoadSourcePicture(const ConversionOptions& options, const std::wstring& sourcePath, LoadedSource& source,
                       ConversionOutcome& outcome);

// LoadSourcePicture for several outputs at once: reads the file once and decodes it
// once for each distinct load the outputs need (the scale fast shrink picks, how a raw
// is read, whether further frames are kept: the outputs whose loads would decode the
// same picture share it), and keeps it once for those that take a JPEG as its DCT data.
// loads[i] is outputs[i]'s, with its outcome, and counts no user yet.
void LoadSourceForOutputs(std::span<const ConversionOptions* const> outputs, const std::wstring& sourcePath,
                          std::vector<std::shared_ptr<SharedSource>>& loads);

// Makes the output name from the run's template (using up one number), creates the
// mirrored folder when asked, or the folder below the source's own (a destination with
// "{source}", EnginePaths), and sets outcome.outputPath; false without a destination.
// The source is sourceRoot + relativeFolder + "/" + fileName.
bool NameOutput(const ConversionOptions& options, NameTemplate& nameTemplate, const std::wstring& sourceRoot,
                const std::wstring& relativeFolder, const std::wstring& fileName, const LoadedSource& source, ConversionOutcome& outcome);

// True, with the outcome "skipped", when the output exists and overwriting is off.
bool KeepsExistingOutput(const ConversionOptions& options, ConversionOutcome& outcome);

// Resizes, applies the effects and the colour depth, and saves to outcome.outputPath. A
// JPEG kept as its DCT data is recompressed into JPEG XL instead, or, when libjxl cannot
// take it, decoded (once) and written as any picture is.
bool WriteOutput(const ConversionOptions& options, LoadedSource& source, ConversionOutcome& outcome);

// Whether the options let a JPEG of `width` x `height` (upright) that decodes to `bpp`
// bits per pixel go into its output as its DCT data: written as JPEG XL with no resize,
// effect or depth change. Its own coding decides the rest (JpegHeader::recompressible).
bool OptionsPassJpegData(const ConversionOptions& options, int32_t width, int32_t height, int32_t bpp);

// The type a picture loaded as `loadedType` is written in.
uint32_t OutputType(const ConversionOptions& options, uint32_t loadedType);

// The size WriteOutput resizes a picture of `width` x `height`, loaded as `loadedType`, to.
TargetSize OutputSize(const ConversionOptions& options, uint32_t loadedType, int32_t width, int32_t height);
