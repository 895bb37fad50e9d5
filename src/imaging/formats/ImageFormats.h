#pragma once
// Everything the program knows about each picture format, in one table: how a file of
// the format is recognised, read and written, what the "Output format:" list and the
// command line call it, and the rules the conversion applies before writing it.
//
// The table's order is the detection order: Load offers a file to the readers from the
// first entry to the last. A format is added by adding its entry; new formats go after
// the existing ones, so nothing that was read before is read differently.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "imaging/colour/IccProfile.h"
#include "imaging/formats/EncodeExtras.h"
#include "imaging/formats/FileHead.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/LoadOptions.h"
#include "imaging/picture/ImageTypes.h"
#include "imaging/metadata/PictureMetadata.h"

class CxImage;

// How the conversion sets the colour depth for a format, starting from the depth the
// user asked for (0 keeps the picture's depth).
enum class DepthRule : uint8_t {
  Requested,   // the requested depth as it is
  AtMost8,     // above 8 becomes 8; 0 stays 0
  AtLeast5,    // below 5 becomes 5, 0 included
  Always24,    // true colour, whatever was requested
  Grey16,      // 16, whatever was requested; reduced by DecreaseBpp alone, no quantizer
  DitheredTo1  // dithered to black and white before the effects; then 1
};

// The depth the rule gives for a requested depth.
int32_t EffectiveDepth(DepthRule rule, int32_t requestedBpp);

// A set of bits-per-pixel values: bit n stands for n bits per pixel.
class DepthSet {
 public:
  constexpr DepthSet() = default;
  constexpr DepthSet(std::initializer_list<uint32_t> depths) {
    for (uint32_t depth : depths) bits_ |= uint32_t{1} << depth;
  }
  constexpr bool Contains(uint32_t depth) const { return depth < 32 && (bits_ >> depth & 1) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }

 private:
  uint32_t bits_ = 0;
};

struct ImageFormat {
  using FileBytes = std::span<const uint8_t>;
  using OutputBytes = std::vector<uint8_t>;
  // "This file is mine", from the file's head: true for every file the reader could
  // decode, so that a file the reader recognises but cannot decode keeps the reader's
  // reason.
  using Signature = bool (*)(const FileHead& head);
  using Reader = bool (*)(FileBytes file, CxImage& image);
  using ScalingReader = bool (*)(FileBytes file, const LoadOptions& options, CxImage& image);
  using Writer = bool (*)(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
  // What the writer stores for a picture, grey levels or colours.
  using StoredPixels = imaging::PixelKind (*)(const CxImage& image);

  static constexpr int32_t kNotListed = -1;

  ImageType typeCode = kImageNone;
  std::string name;  // how messages name the format: "JPEG"

  // The "Output format:" list: the position is the value stored as `Format` and never
  // changes; formats that are only read stay out of the list (kNotListed).
  int32_t listPosition = kNotListed;
  std::wstring description;  // the list's line
  std::wstring extension;    // of output files, with its leading dot; "" for keeping the format
  std::wstring filter;       // file-dialog patterns of the kinds the entry covers
  std::wstring cliName;      // the command line's name for the list entry

  Signature signature = nullptr;  // nullptr: never found by detection
  // The picture size the header states, from the file's head (ProbePicture); nullptr:
  // the format has no probe.
  using SizeProbe = bool (*)(const FileHead& head, uint32_t& width, uint32_t& height);
  SizeProbe probeSize = nullptr;
  // The frames of an animation the file's head shows and how far into it they reach
  // (ProbePicture); nullptr: one picture as far as a probe can tell.
  using FrameProbe = uint64_t (*)(const FileHead& head, size_t& walked);
  FrameProbe probeFrames = nullptr;
  // Bytes per pixel the reader's library holds besides the picture while it decodes.
  uint32_t decodingBytesPerPixel = 0;
  Reader read = nullptr;
  // The same reader taking Load's options, for a format whose reading they change;
  // nullptr: `read` serves every Load.
  ScalingReader readScaled = nullptr;
  // The most pixels the reader accepts per byte of file (its bound of DecodeLimits.h), by
  // which a file whose size no probe tells is judged; 0: the reader holds a file to
  // codecs::kMaxPixels alone.
  uint64_t readerPixelsPerByte = 0;
  // The largest file the reader takes, from what the format can hold: Load reads no
  // larger file whole.
  uint64_t largestFile = codecs::kLargestPictureFile;
  Writer write = nullptr;             // nullptr: cannot be written ...
  // Bytes per pixel the writer's library holds besides the picture while it encodes.
  uint32_t encodingBytesPerPixel = 0;
  std::string cannotWrite;            // ... and Save answers this (default: names the format)
  DepthSet writableDepths;            // the depths the writer takes
  DepthRule depthRule = DepthRule::Requested;
  int32_t largestSide = 0;            // the largest width and height a file holds; 0: no limit
  bool holdsFrames = false;           // a file holds every frame of an animation or page of a document
  bool lossy = false;                 // writes some depths with loss, at the save options' quality
  bool carriesProfile = false;        // the file can hold an ICC colour profile ...
  StoredPixels storedPixels = nullptr;  // ... which has to describe what the writer stores
  MetadataKinds carriesMetadata;      // the metadata blocks the file can hold
  // The resolution the EXIF block states holds over the one the reader found (JPEG's
  // JFIF density); elsewhere the file's own resolution, or none, stands.
  bool exifResolution = false;

  // The type to save with, given the type the picture was loaded in: the format's own
  // type, or, for "Remain original format", the loaded one.
  uint32_t OutputType(uint32_t loadedType) const;
  // The extension without its dots ("jpg"), as the rename template shows it.
  std::wstring ResultExtension() const;
};

// The table, in detection order.
std::span<const ImageFormat> ImageFormats();

// The entry of a type code; for a code without one, the entry of type 0, which can be
// neither read nor written and has no rules of its own.
const ImageFormat& ImageFormatOf(uint32_t typeCode);
