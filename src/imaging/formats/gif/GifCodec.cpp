// GIF files. Reading gives every frame. The first is the first image, plus the images
// that follow it without delay and without overlapping what is already drawn, which is
// how a true-colour GIF is cut into tiles; each later image is one more frame, composed
// on the canvas by the disposal, transparency and place of the images before it. Writing
// gives GIF89a: a still picture as one image for palette pictures, 17 x 15 tiles with
// their own colour tables for 24-bit pictures; an animation as one image per frame.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "imaging/picture/ByteOrder.h"
#include "imaging/formats/common/ByteReader.h"
#include "imaging/formats/common/ByteWriter.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/common/RgbRows.h"
#include "imaging/formats/gif/GifLzw.h"
#include "imaging/operations/Quantizer.h"
#include "imaging/operations/ReduceColours.h"

namespace codecs {
namespace {

constexpr size_t kSignatureSize = 6;  // "GIF87a" or "GIF89a"
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kApplicationLabel = 0xFF;
constexpr char kLoopApplication[] = "NETSCAPE2.0";
// The same extension under the name some older animation tools wrote.
constexpr char kOtherLoopApplication[] = "ANIMEXTS1.0";
constexpr size_t kApplicationIdSize = 11;
constexpr uint8_t kDisposeToBackground = 2;
constexpr uint8_t kDisposeToPrevious = 3;
constexpr uint32_t kMillisecondsPerDelayUnit = 10;
constexpr uint8_t kMaxSubBlock = 255;
constexpr uint32_t kMaxSide = 0xFFFF;
constexpr uint32_t kTileWidth = 17;
constexpr uint32_t kTileHeight = 15;
constexpr uint32_t kTileTableSize = 256;
constexpr uint8_t kTrueColourScreenFlags = 0x11;  // no global table
constexpr uint8_t kLocalTableFlags = 0x87;        // local table of 256 entries
constexpr uint8_t kNoTransparentIndex = 0xFF;
constexpr RgbQuad kBlackEntry{};

struct ColourTable {
  std::array<RgbQuad, 256> entries{};
  uint32_t count = 0;
};

struct GraphicControl {
  uint8_t disposal = 0;
  bool transparent = false;
  uint8_t transparentIndex = 0;
  uint16_t delay = 0;
};

struct ImageBlock {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool interlaced = false;
  bool hasLocalTable = false;
  ColourTable localTable;
  GraphicControl control;
  std::vector<uint8_t> indices;  // rows from the top
};

enum class BlockResult { kImage, kEnd, kTruncated, kDamaged };

bool ReadColourTable(ByteReader& in, uint32_t count, ColourTable& table) {
  const auto bytes = in.Bytes(static_cast<size_t>(count) * 3);
  if (bytes.empty()) return false;
  for (uint32_t i = 0; i < count; ++i) {
    table.entries[i] = RgbQuad{bytes[3 * i + 2], bytes[3 * i + 1], bytes[3 * i], 0};
  }
  table.count = count;
  return true;
}

// Reads a chain of sub-blocks up to its zero-length terminator, appending the contents
// to `data` when given.
bool ReadSubBlocks(ByteReader& in, std::vector<uint8_t>* data) {
  for (;;) {
    const uint8_t length = in.U8();
    if (in.Failed()) return false;
    if (length == 0) return true;
    const auto bytes = in.Bytes(length);
    if (bytes.empty()) return false;
    if (data != nullptr) data->insert(data->end(), bytes.begin(), bytes.end());
  }
}

// The loop count of a NETSCAPE2.0 or ANIMEXTS1.0 application extension, whose label is
// read: its first sub-block is 1 followed by the 16-bit count of repeats after the first
// play, 0 for ever. `loopCount` is the number of plays.
bool ReadApplication(ByteReader& in, uint32_t& loopCount) {
  const uint8_t size = in.U8();
  const auto id = in.Bytes(size);
  if (in.Failed()) return false;
  std::vector<uint8_t> data;
  if (!ReadSubBlocks(in, &data)) return false;
  const auto named = [&id](const char* name) { return std::memcmp(id.data(), name, kApplicationIdSize) == 0; };
  const bool loops = size == kApplicationIdSize && (named(kLoopApplication) || named(kOtherLoopApplication));
  if (loops && data.size() >= 3 && data[0] == 1) {
    const uint32_t repeats = imaging::LoadLe16(&data[1]);
    loopCount = repeats == 0 ? 0 : repeats + 1;
  }
  return true;
}

// Reads blocks up to the next image descriptor, keeping the graphic control extension
// and any loop count met on the way.
BlockResult NextImage(ByteReader& in, ImageBlock& image, uint32_t& loopCount) {
  image.control = GraphicControl{};
  for (;;) {
    if (in.AtEnd()) return BlockResult::kEnd;
    const uint8_t introducer = in.U8();
    if (introducer == kTrailer) return BlockResult::kEnd;
    if (introducer == 0) continue;  // stray padding between blocks
    if (introducer == kExtensionIntroducer) {
      const uint8_t label = in.U8();
      if (label == kApplicationLabel) {
        if (!ReadApplication(in, loopCount)) return BlockResult::kTruncated;
        continue;
      }
      if (label == kGraphicControlLabel) {
        const uint8_t size = in.U8();
        const auto body = in.Bytes(size);
        if (size >= 4 && !body.empty()) {
          image.control.disposal = (body[0] >> 2) & 7;
          image.control.transparent = body[0] & 1;
          image.control.delay = imaging::LoadLe16(&body[1]);
          image.control.transparentIndex = body[3];
        }
      }
      if (in.Failed() || !ReadSubBlocks(in, nullptr)) return BlockResult::kTruncated;
      continue;
    }
    if (introducer != kImageSeparator) return BlockResult::kDamaged;
    image.left = in.U16Le();
    image.top = in.U16Le();
    image.width = in.U16Le();
    image.height = in.U16Le();
    const uint8_t flags = in.U8();
    image.interlaced = flags & 0x40;
    image.hasLocalTable = flags & 0x80;
    if (image.hasLocalTable) ReadColourTable(in, 2u << (flags & 7), image.localTable);
    return in.Failed() ? BlockResult::kTruncated : BlockResult::kImage;
  }
}

// Interlaced images store every 8th row from 0, every 8th from 4, every 4th from 2,
// then every 2nd from 1.
std::vector<uint8_t> Deinterlace(const std::vector<uint8_t>& stored, uint32_t width, uint32_t height) {
  std::vector<uint8_t> rows(stored.size());
  static constexpr uint32_t kStart[] = {0, 4, 2, 1};
  static constexpr uint32_t kStep[] = {8, 8, 4, 2};
  size_t source = 0;
  for (int pass = 0; pass < 4; ++pass) {
    for (uint32_t row = kStart[pass]; row < height; row += kStep[pass]) {
      std::copy_n(stored.begin() + source, width, rows.begin() + static_cast<size_t>(row) * width);
      source += width;
    }
  }
  return rows;
}

// Writers use 2 to 8; other readers also decode 9 to 11, whose first codes still fit in
// the 12 bits LZW allows.
constexpr uint8_t kMaxReadCodeSize = 11;

// Reads the image's LZW data and decodes its indices; false with a reason.
bool ReadImageData(ByteReader& in, ImageBlock& block, std::string& reason) {
  const uint8_t minimumCodeSize = in.U8();
  std::vector<uint8_t> data;
  if (in.Failed() || !ReadSubBlocks(in, &data)) {
    reason = "GIF: file is truncated";
    return false;
  }
  if (minimumCodeSize < 2 || minimumCodeSize > kMaxReadCodeSize) {
    reason = "GIF: invalid LZW code size " + std::to_string(minimumCodeSize);
    return false;
  }
  const uint64_t pixels = static_cast<uint64_t>(block.width) * block.height;
  if (!PlausibleCompressed(pixels, data.size())) {
    reason = "GIF: file is truncated";
    return false;
  }
  block.indices.resize(static_cast<size_t>(pixels));
  if (DecodeGifLzw(data, minimumCodeSize, block.indices) == LzwResult::kDamaged) {
    reason = "GIF: damaged image data";
    return false;
  }
  if (block.interlaced) block.indices = Deinterlace(block.indices, block.width, block.height);
  return true;
}

uint16_t BitsForColours(uint32_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 16) return 4;
  return 8;
}

// Every pixel of a palette picture of 1, 4 or 8 bits set to `index`, a row of packed
// bytes at a time.
void FillWithIndex(CxImage& image, uint8_t index) {
  const uint32_t bpp = image.GetBpp();
  const uint8_t packed = bpp == 8 ? index : bpp == 4 ? static_cast<uint8_t>((index & 0x0F) * 0x11)
                                                     : static_cast<uint8_t>((index & 1) != 0 ? 0xFF : 0x00);
  for (uint32_t y = 0; y < image.GetHeight(); ++y) std::memset(image.GetBits(y), packed, image.GetEffWidth());
}

// Writes the image's indices into the palette picture at its place on the screen.
void DrawIndices(const ImageBlock& block, CxImage& image) {
  const uint32_t height = image.GetHeight();
  for (uint32_t row = 0; row < block.height; ++row) {
    const uint32_t y = height - 1 - (block.top + row);
    const uint8_t* source = block.indices.data() + static_cast<size_t>(row) * block.width;
    if (image.GetBpp() == 8) {
      std::copy_n(source, block.width, image.GetBits(y) + block.left);
      continue;
    }
    for (uint32_t x = 0; x < block.width; ++x) image.SetPixelIndex(block.left + x, y, source[x]);
  }
}

// Writes the image's colours into the 24-bit picture at its place on the screen.
void DrawColours(const ImageBlock& block, const ColourTable& table, CxImage& image) {
  const uint32_t height = image.GetHeight();
  for (uint32_t row = 0; row < block.height; ++row) {
    uint8_t* target = image.GetBits(height - 1 - (block.top + row)) + static_cast<size_t>(block.left) * 3;
    const uint8_t* source = block.indices.data() + static_cast<size_t>(row) * block.width;
    for (uint32_t x = 0; x < block.width; ++x) {
      const RgbQuad& colour = table.entries[source[x]];
      target[3 * x] = colour.blue;
      target[3 * x + 1] = colour.green;
      target[3 * x + 2] = colour.red;
    }
  }
}

// Images from the reader's position on, and how many of them come after the first image
// shown with a delay or disposed of: those can only be frames of their own, never tiles
// of the first frame.
struct ImageCount {
  uint64_t images = 0;
  uint64_t afterFirstFrame = 0;
};

// `walked`, when given, is set to where the last whole image ends.
ImageCount CountImages(ByteReader in, size_t* walked = nullptr) {
  ImageCount count;
  uint32_t loopCount = 0;
  ImageBlock block;
  bool firstFrameShown = false;
  while (NextImage(in, block, loopCount) == BlockResult::kImage) {
    in.U8();  // LZW code size
    if (in.Failed() || !ReadSubBlocks(in, nullptr)) break;
    ++count.images;
    if (walked != nullptr) *walked = in.Position();
    if (firstFrameShown) ++count.afterFirstFrame;
    if (block.control.delay != 0 || block.control.disposal > 1) firstFrameShown = true;
  }
  return count;
}

// Where an image was drawn and how it is disposed of before the next frame.
struct Placement {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  GraphicControl control;
};

Placement PlacementOf(const ImageBlock& block) {
  return Placement{block.left, block.top, block.width, block.height, block.control};
}

constexpr RgbQuad kClear{0, 0, 0, 0};

class GifReader {
 public:
  GifReader(FileBytes file, CxImage& image, bool furtherFrames)
      : file_(file), in_(file), image_(image), furtherFrames_(furtherFrames) {}

  bool Read() {
    if (!IsGifFile(file_)) return DecodeFailure(image_, "GIF: not a GIF file");
    in_.Skip(kSignatureSize);
    screenWidth_ = in_.U16Le();
    screenHeight_ = in_.U16Le();
    const uint8_t flags = in_.U8();
    background_ = in_.U8();
    in_.U8();  // aspect ratio
    if (flags & 0x80) ReadColourTable(in_, 2u << (flags & 7), global_);
    if (in_.Failed()) return Truncated(image_, "GIF");

    // Frames that the file holds for certain are counted against the limits before any
    // is decoded.
    const ImageCount count = CountImages(in_);
    ImageBlock first;
    switch (NextImage(in_, first, loopCount_)) {
      case BlockResult::kImage:
        break;
      case BlockResult::kEnd:
        return DecodeFailure(image_, "GIF: the file holds no image");
      case BlockResult::kTruncated:
        return Truncated(image_, "GIF");
      case BlockResult::kDamaged:
        return DecodeFailure(image_, "GIF: damaged file");
    }
    if (first.width == 0 || first.height == 0) {
      return DecodeFailure(image_, "GIF: width and height must be greater than zero");
    }
    canvasWidth_ = std::max(screenWidth_, first.left + first.width);
    canvasHeight_ = std::max(screenHeight_, first.top + first.height);
    const uint64_t canvasPixels = static_cast<uint64_t>(canvasWidth_) * canvasHeight_;
    if (!CheckFramesSize(image_, "GIF", canvasWidth_, canvasHeight_, 1 + count.afterFirstFrame)) return false;
    if (!PlausibleCompressed(canvasPixels, file_.size())) return Truncated(image_, "GIF");
    std::string reason;
    if (!ReadImageData(in_, first, reason)) return DecodeFailure(image_, reason);
    if (!DrawPalettePicture(first) || !ReadTiles(first)) return false;
    if (!furtherFrames_) return true;
    const uint64_t further = CountImages(in_).images + (pending_.has_value() ? 1 : 0);
    if (!CheckFramesSize(image_, "GIF", canvasWidth_, canvasHeight_, 1 + further)) return false;
    return ReadFurtherFrames();
  }

 private:
  const ColourTable& TableOf(const ImageBlock& block) const {
    return block.hasLocalTable ? block.localTable : global_;
  }

  static uint8_t FillIndex(const ImageBlock& block, uint8_t background) {
    return block.control.transparent ? block.control.transparentIndex : background;
  }

  bool DrawPalettePicture(const ImageBlock& first) {
    const ColourTable& table = TableOf(first);
    const uint8_t fill = FillIndex(first, background_);
    const uint8_t highest = *std::max_element(first.indices.begin(), first.indices.end());
    const uint32_t colours = std::max({table.count, highest + 1u, fill + 1u});
    if (!CreateDecodedPicture(image_, "GIF", canvasWidth_, canvasHeight_, BitsForColours(colours), kImageGif)) {
      return false;
    }
    if (table.count == 0) {
      image_.SetGrayPalette();  // no colour table at all
    } else {
      image_.SetPalette(table.entries.data(), table.count);
    }
    if (first.width != canvasWidth_ || first.height != canvasHeight_) FillWithIndex(image_, fill);
    DrawIndices(first, image_);
    if (first.control.transparent) {
      image_.SetTransIndex(first.control.transparentIndex);
      image_.SetTransColor(image_.GetPaletteColor(first.control.transparentIndex));
    }
    return true;
  }

  // Images shown at once with the first one, each on ground not yet drawn, are tiles of
  // one picture: the picture becomes 24-bit and takes each tile in its own colours.
  // An image that does not fit is the next frame, kept for ReadFurtherFrames.
  bool ReadTiles(const ImageBlock& first) {
    GraphicControl previous = first.control;
    lastShown_ = PlacementOf(first);
    std::vector<bool> covered;
    ImageBlock tile;
    while (previous.delay == 0 && previous.disposal <= 1) {
      if (NextImage(in_, tile, loopCount_) != BlockResult::kImage) break;
      if (!FitsUncovered(first, tile, covered)) {
        pending_ = std::move(tile);
        break;
      }
      std::string reason;
      if (!ReadImageData(in_, tile, reason)) return DecodeFailure(image_, reason);
      if (image_.GetBpp() != 24 && !MakeTrueColour()) return false;
      DrawColours(tile, TableOf(tile), image_);
      Cover(tile, covered);
      if (image_.GetTransIndex() < 0 && tile.control.transparent) {
        image_.SetTransIndex(tile.control.transparentIndex);
        image_.SetTransColor(TableOf(tile).entries[tile.control.transparentIndex]);
      }
      previous = tile.control;
      lastShown_ = PlacementOf(tile);
    }
    return true;
  }

  // The frames after the first, each the canvas as it shows once its image is drawn. A
  // frame whose data is cut or damaged ends the animation with the frames before it.
  bool ReadFurtherFrames() {
    image_.SetFrameDelay(lastShown_.control.delay * kMillisecondsPerDelayUnit);
    image_.SetLoopCount(loopCount_);
    std::vector<RgbQuad> canvas;
    std::vector<RgbQuad> saved;  // what disposal to the previous state brings back
    for (;;) {
      ImageBlock block;
      if (pending_.has_value()) {
        block = std::move(*pending_);
        pending_.reset();
      } else if (NextImage(in_, block, loopCount_) != BlockResult::kImage) {
        break;
      }
      std::string reason;
      if (!ReadImageData(in_, block, reason)) break;
      if (canvas.empty()) {
        canvas = FirstFrameCanvas();
        saved.assign(canvas.size(), kClear);  // before the first frame, nothing
      }
      Dispose(lastShown_, canvas, saved);
      if (block.control.disposal == kDisposeToPrevious) saved = canvas;
      DrawOnCanvas(block, canvas);
      if (!AddCanvasFrame(canvas, block.control.delay * kMillisecondsPerDelayUnit)) return false;
      lastShown_ = PlacementOf(block);
    }
    image_.SetLoopCount(loopCount_);
    return true;
  }

  // The first frame as colours from the top row, transparent where it shows nothing.
  std::vector<RgbQuad> FirstFrameCanvas() const {
    std::vector<RgbQuad> canvas(static_cast<size_t>(canvasWidth_) * canvasHeight_);
    const int32_t transIndex = image_.GetTransIndex();
    const RgbQuad transColour = image_.GetTransColor();
    for (uint32_t row = 0; row < canvasHeight_; ++row) {
      const uint32_t y = canvasHeight_ - 1 - row;
      for (uint32_t x = 0; x < canvasWidth_; ++x) {
        RgbQuad colour = image_.GetPixelColor(x, y);
        bool transparent = false;
        if (transIndex >= 0) {
          transparent = image_.GetBpp() == 24 ? colour.blue == transColour.blue && colour.green == transColour.green &&
                                                    colour.red == transColour.red
                                              : image_.GetPixelIndex(x, y) == transIndex;
        }
        colour.reserved = transparent ? 0 : 255;
        canvas[static_cast<size_t>(row) * canvasWidth_ + x] = transparent ? kClear : colour;
      }
    }
    return canvas;
  }

  void Dispose(const Placement& shown, std::vector<RgbQuad>& canvas, const std::vector<RgbQuad>& saved) const {
    if (shown.control.disposal == kDisposeToPrevious) {
      canvas = saved;
      return;
    }
    if (shown.control.disposal != kDisposeToBackground) return;
    for (uint32_t row = shown.top; row < std::min(canvasHeight_, shown.top + shown.height); ++row) {
      for (uint32_t x = shown.left; x < std::min(canvasWidth_, shown.left + shown.width); ++x) {
        canvas[static_cast<size_t>(row) * canvasWidth_ + x] = kClear;
      }
    }
  }

  // The image's pixels over the canvas, except its transparent ones; what lies outside
  // the canvas is not shown.
  void DrawOnCanvas(const ImageBlock& block, std::vector<RgbQuad>& canvas) const {
    const ColourTable& table = TableOf(block);
    for (uint32_t row = 0; row < block.height && block.top + row < canvasHeight_; ++row) {
      const uint8_t* source = block.indices.data() + static_cast<size_t>(row) * block.width;
      RgbQuad* target = canvas.data() + static_cast<size_t>(block.top + row) * canvasWidth_;
      for (uint32_t x = 0; x < block.width && block.left + x < canvasWidth_; ++x) {
        if (block.control.transparent && source[x] == block.control.transparentIndex) continue;
        RgbQuad colour = table.entries[source[x]];
        colour.reserved = 255;
        target[block.left + x] = colour;
      }
    }
  }

  // A 24-bit frame of the canvas, with an alpha plane when some of it is transparent.
  bool AddCanvasFrame(const std::vector<RgbQuad>& canvas, uint32_t delay) {
    CxImage frame;
    if (!CreateDecodedPicture(frame, "GIF", canvasWidth_, canvasHeight_, 24, kImageGif)) {
      return DecodeFailure(image_, frame.GetLastError());
    }
    const bool transparent =
        std::any_of(canvas.begin(), canvas.end(), [](const RgbQuad& colour) { return colour.reserved == 0; });
    if (transparent && !frame.AlphaCreate()) return DecodeFailure(image_, "GIF: not enough memory");
    for (uint32_t row = 0; row < canvasHeight_; ++row) {
      const uint32_t y = canvasHeight_ - 1 - row;
      uint8_t* target = frame.GetBits(y);
      uint8_t* alpha = transparent ? frame.AlphaGetPointer(0, y) : nullptr;
      const RgbQuad* source = canvas.data() + static_cast<size_t>(row) * canvasWidth_;
      for (uint32_t x = 0; x < canvasWidth_; ++x) {
        target[3 * x] = source[x].blue;
        target[3 * x + 1] = source[x].green;
        target[3 * x + 2] = source[x].red;
        if (alpha != nullptr) alpha[x] = source[x].reserved;
      }
    }
    frame.SetFrameDelay(delay);
    image_.AddFrame(std::move(frame));
    return true;
  }

  bool FitsUncovered(const ImageBlock& first, const ImageBlock& tile, std::vector<bool>& covered) {
    if (tile.width == 0 || tile.height == 0 || tile.left + tile.width > canvasWidth_ ||
        tile.top + tile.height > canvasHeight_) {
      return false;
    }
    if (covered.empty()) {
      covered.assign(static_cast<size_t>(canvasWidth_) * canvasHeight_, false);
      Cover(first, covered);
    }
    for (uint32_t row = tile.top; row < tile.top + tile.height; ++row) {
      for (uint32_t x = tile.left; x < tile.left + tile.width; ++x) {
        if (covered[static_cast<size_t>(row) * canvasWidth_ + x]) return false;
      }
    }
    return true;
  }

  void Cover(const ImageBlock& block, std::vector<bool>& covered) const {
    for (uint32_t row = block.top; row < block.top + block.height; ++row) {
      std::fill_n(covered.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(row) * canvasWidth_ + block.left),
                  block.width, true);
    }
  }

  // Turns the palette picture of the first image into a 24-bit picture of its colours.
  bool MakeTrueColour() {
    CxImage truecolour;
    if (!truecolour.Create(canvasWidth_, canvasHeight_, 24, kImageGif)) {
      return DecodeFailure(image_, truecolour.GetLastError());
    }
    for (uint32_t y = 0; y < canvasHeight_; ++y) {
      uint8_t* target = truecolour.GetBits(y);
      for (uint32_t x = 0; x < canvasWidth_; ++x) {
        const RgbQuad colour = image_.GetPixelColor(x, y);
        target[3 * x] = colour.blue;
        target[3 * x + 1] = colour.green;
        target[3 * x + 2] = colour.red;
      }
    }
    image_.Transfer(truecolour);  // keeps the first image's transparent index and colour
    return true;
  }

  FileBytes file_;
  ByteReader in_;
  CxImage& image_;
  const bool furtherFrames_;  // the frames after the first are read too
  uint32_t screenWidth_ = 0;
  uint32_t screenHeight_ = 0;
  uint32_t canvasWidth_ = 0;
  uint32_t canvasHeight_ = 0;
  uint8_t background_ = 0;
  ColourTable global_;
  // Plays once unless a loop extension says otherwise.
  uint32_t loopCount_ = 1;
  Placement lastShown_;
  std::optional<ImageBlock> pending_;
};

// --- Writing -------------------------------------------------------------------------

void WriteScreen(ByteWriter& writer, const CxImage& image, uint8_t flags) {
  writer.Text("GIF89a");
  writer.U16Le(static_cast<uint16_t>(image.GetWidth()));
  writer.U16Le(static_cast<uint16_t>(image.GetHeight()));
  writer.U8(flags);
  writer.U8(0);  // background index
  writer.U8(0);  // aspect ratio
}

void WriteColourTable(ByteWriter& writer, const RgbQuad* entries, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    writer.U8(entries[i].red);
    writer.U8(entries[i].green);
    writer.U8(entries[i].blue);
  }
}

// Stills are shown at once and never disposed of.
void WriteGraphicControl(ByteWriter& writer, bool transparent, uint8_t transparentIndex, uint8_t disposal = 0,
                         uint16_t delay = 0) {
  writer.U8(kExtensionIntroducer);
  writer.U8(kGraphicControlLabel);
  writer.U8(4);
  writer.U8(((disposal << 2) & 0x1C) | (transparent ? 1 : 0));
  writer.U16Le(delay);
  writer.U8(transparent ? transparentIndex : kNoTransparentIndex);
  writer.U8(0);
}

void WriteImageDescriptor(ByteWriter& writer, uint32_t left, uint32_t top, uint32_t width, uint32_t height,
                          uint8_t flags) {
  writer.U8(kImageSeparator);
  writer.U16Le(static_cast<uint16_t>(left));
  writer.U16Le(static_cast<uint16_t>(top));
  writer.U16Le(static_cast<uint16_t>(width));
  writer.U16Le(static_cast<uint16_t>(height));
  writer.U8(flags);
}

// The code size, then the LZW data in sub-blocks of at most 255 bytes, then a 0 block.
void WriteImageData(ByteWriter& writer, std::span<const uint8_t> indices, int minimumCodeSize) {
  std::vector<uint8_t> data;
  EncodeGifLzw(indices, minimumCodeSize, data);
  writer.U8(static_cast<uint8_t>(minimumCodeSize));
  for (size_t offset = 0; offset < data.size(); offset += kMaxSubBlock) {
    const size_t length = std::min<size_t>(kMaxSubBlock, data.size() - offset);
    writer.U8(static_cast<uint8_t>(length));
    writer.Bytes(std::span<const uint8_t>(data).subspan(offset, length));
  }
  writer.U8(0);
}

void WritePalettePicture(const CxImage& image, ByteWriter& writer) {
  const uint32_t bits = image.GetBpp();
  const uint32_t width = image.GetWidth();
  const uint32_t height = image.GetHeight();
  const uint8_t flags = static_cast<uint8_t>(0x80 | ((((bits - 1) | 0xFC) << 5) & 0xFF) | (bits - 1));
  WriteScreen(writer, image, flags);
  WriteColourTable(writer, image.GetPalette(), image.GetNumColors());
  const int32_t transIndex = image.GetTransIndex();
  WriteGraphicControl(writer, transIndex >= 0, static_cast<uint8_t>(transIndex));
  WriteImageDescriptor(writer, 0, 0, width, height, 0);
  std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
  for (uint32_t row = 0; row < height; ++row) {
    const uint32_t y = height - 1 - row;
    uint8_t* target = indices.data() + static_cast<size_t>(row) * width;
    if (bits == 8) {
      std::copy_n(image.GetBits(y), width, target);
      continue;
    }
    for (uint32_t x = 0; x < width; ++x) target[x] = image.GetPixelIndex(x, y);
  }
  WriteImageData(writer, indices, std::max<int>(bits, 2));
}

// Pixels of an alpha plane from this level up are written opaque, the others transparent.
constexpr uint8_t kOpaqueFrom = 128;

uint32_t ColourKey(const RgbQuad& colour) { return colour.blue | (colour.green << 8) | (colour.red << 16); }

// For each entry of a tile's table, the lowest entry holding the same colour.
std::array<uint8_t, kTileTableSize> LowestEntries(const std::array<RgbQuad, kTileTableSize>& table) {
  constexpr uint32_t kSlots = 2 * kTileTableSize;
  std::array<int16_t, kSlots> slots;
  slots.fill(-1);
  std::array<uint8_t, kTileTableSize> lowest{};
  for (uint32_t i = 0; i < kTileTableSize; ++i) {
    const uint32_t key = ColourKey(table[i]);
    uint32_t slot = (key * 2654435761u) >> 23;
    while (slots[slot] >= 0 && ColourKey(table[slots[slot]]) != key) slot = (slot + 1) % kSlots;
    if (slots[slot] < 0) slots[slot] = static_cast<int16_t>(i);
    lowest[i] = static_cast<uint8_t>(slots[slot]);
  }
  return lowest;
}

// For a picture whose alpha plane clears some pixels (less than half opaque), a colour
// that none of its shown pixels has, to stand for the cleared ones; none when nothing is
// cleared or every colour is in use.
std::optional<RgbQuad> ClearedPixelsColour(const CxImage& image) {
  if (!image.AlphaIsValid()) return std::nullopt;
  std::vector<bool> used(size_t{1} << 24, false);
  bool cleared = false;
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    for (uint32_t x = 0; x < image.GetWidth(); ++x) {
      const RgbQuad colour = image.GetPixelColor(x, y);
      if (colour.reserved < kOpaqueFrom) {
        cleared = true;
      } else {
        used[ColourKey(colour)] = true;
      }
    }
  }
  if (!cleared) return std::nullopt;
  const auto unused = std::find(used.begin(), used.end(), false);
  if (unused == used.end()) return std::nullopt;
  const auto key = static_cast<uint32_t>(unused - used.begin());
  return RgbQuad{static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key >> 16), 0};
}

// One 17 x 15 tile: its colour table holds each pixel's colour at r * 17 + 1 + c (r
// counted from the tile's bottom row), and each pixel takes the lowest entry of its
// colour; entry 0 holds the transparent colour, or black. The transparent colour is the
// picture's own, or `clearedColour`, which the pixels its alpha plane clears take.
void WriteTile(const CxImage& image, uint32_t left, uint32_t top, const std::optional<RgbQuad>& clearedColour,
               ByteWriter& writer) {
  const uint32_t width = std::min(kTileWidth, image.GetWidth() - left);
  const uint32_t height = std::min(kTileHeight, image.GetHeight() - top);
  const bool transparent = clearedColour.has_value() || image.GetTransIndex() >= 0;
  std::array<RgbQuad, kTileTableSize> table{};
  if (clearedColour) {
    table[0] = *clearedColour;
  } else if (image.GetTransIndex() >= 0) {
    table[0] = image.GetTransColor();
  }
  table[0].reserved = 0;
  const uint32_t bottomY = image.GetHeight() - top - height;  // picture row of the tile's bottom row
  for (uint32_t r = 0; r < height; ++r) {
    for (uint32_t c = 0; c < width; ++c) {
      RgbQuad colour = image.GetPixelColor(left + c, bottomY + r);
      if (clearedColour && colour.reserved < kOpaqueFrom) colour = *clearedColour;
      colour.reserved = 0;
      table[r * kTileWidth + 1 + c] = colour;
    }
  }
  const auto lowest = LowestEntries(table);
  std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
  for (uint32_t row = 0; row < height; ++row) {  // from the tile's top
    const uint32_t r = height - 1 - row;
    for (uint32_t c = 0; c < width; ++c) indices[static_cast<size_t>(row) * width + c] = lowest[r * kTileWidth + 1 + c];
  }
  WriteGraphicControl(writer, transparent, 0);
  WriteImageDescriptor(writer, left, top, width, height, kLocalTableFlags);
  WriteColourTable(writer, table.data(), kTileTableSize);
  WriteImageData(writer, indices, 8);
}

// --- Writing animations ----------------------------------------------------------------

// One frame as written: its indices, rows from the top, and its own colour table, or none
// when it takes the global one.
struct WrittenFrame {
  std::vector<uint8_t> indices;
  std::vector<RgbQuad> table;
  int32_t transparentIndex = -1;
};

// Alpha below half is transparent: GIF has nothing between.
constexpr uint32_t kTransparentEntry = 255;

bool SameColours(const CxImage& a, const CxImage& b) {
  if (a.GetNumColors() != b.GetNumColors()) return false;
  for (uint32_t i = 0; i < a.GetNumColors(); ++i) {
    const RgbQuad x = a.GetPaletteColor(static_cast<uint8_t>(i));
    const RgbQuad y = b.GetPaletteColor(static_cast<uint8_t>(i));
    if (x.blue != y.blue || x.green != y.green || x.red != y.red) return false;
  }
  return true;
}

bool IsPlainPalettePicture(const CxImage& image) { return image.GetBpp() <= 8 && !image.AlphaIsValid(); }

std::vector<uint8_t> IndicesFromTop(const CxImage& image) {
  const uint32_t width = image.GetWidth();
  const uint32_t height = image.GetHeight();
  std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
  for (uint32_t row = 0; row < height; ++row) {
    const uint32_t y = height - 1 - row;
    for (uint32_t x = 0; x < width; ++x) indices[static_cast<size_t>(row) * width + x] = image.GetPixelIndex(x, y);
  }
  return indices;
}

// The palette every frame may take instead of its own: the first frame's, when it is a
// palette picture. Frames whose colours all stand in it use it as the global table.
class SharedTable {
 public:
  explicit SharedTable(const CxImage& first) : first_(first) {
    if (!IsPlainPalettePicture(first)) return;
    usable_ = true;
    for (uint32_t i = first.GetNumColors(); i-- > 0;) {
      if (static_cast<int32_t>(i) != first.GetTransIndex()) lowest_[ColourKey(first.GetPaletteColor(static_cast<uint8_t>(i)))] = static_cast<uint8_t>(i);
    }
  }

  bool Usable() const { return usable_; }
  const CxImage& Palette() const { return first_; }

  // The frame in the shared table; false when one of its colours is not there.
  bool Map(const CxImage& frame, WrittenFrame& written) const {
    if (!usable_) return false;
    if (IsPlainPalettePicture(frame) && SameColours(frame, first_)) {
      written.indices = IndicesFromTop(frame);
      written.transparentIndex = frame.GetTransIndex();
      return true;
    }
    const std::vector<uint8_t> bgra = RowsFromTop(frame, PixelLayout::kBgra);
    written.indices.resize(bgra.size() / 4);
    for (size_t i = 0; i < written.indices.size(); ++i) {
      const uint8_t* pixel = &bgra[4 * i];
      if (pixel[3] < kOpaqueFrom) {
        if (first_.GetTransIndex() < 0) return false;
        written.indices[i] = static_cast<uint8_t>(first_.GetTransIndex());
        written.transparentIndex = first_.GetTransIndex();
        continue;
      }
      const auto found = lowest_.find(ColourKey(RgbQuad{pixel[0], pixel[1], pixel[2], 0}));
      if (found == lowest_.end()) return false;
      written.indices[i] = found->second;
    }
    return true;
  }

 private:
  const CxImage& first_;
  bool usable_ = false;
  std::unordered_map<uint32_t, uint8_t> lowest_;
};

// A frame with a palette of its own: a palette picture keeps its palette; any other is
// reduced through the quantizer, to 255 colours and a transparent entry when it shows
// transparency.
WrittenFrame OwnTableFrame(const CxImage& frame) {
  WrittenFrame written;
  if (IsPlainPalettePicture(frame)) {
    written.indices = IndicesFromTop(frame);
    written.table.assign(frame.GetPalette(), frame.GetPalette() + frame.GetNumColors());
    written.transparentIndex = frame.GetTransIndex();
    return written;
  }
  const std::vector<uint8_t> bgra = RowsFromTop(frame, PixelLayout::kBgra);
  bool transparent = false;
  for (size_t i = 3; i < bgra.size(); i += 4) transparent = transparent || bgra[i] < kOpaqueFrom;
  CxImage reduced = frame;
  reduced.TakeFurtherFrames();
  if (reduced.GetBpp() != 24) reduced.IncreaseBpp(24);
  imaging::ReduceThroughQuantizer(reduced, 8, transparent ? kTransparentEntry : CQuantizer::kPaletteSize);
  written.indices = IndicesFromTop(reduced);
  written.table.assign(reduced.GetPalette(), reduced.GetPalette() + reduced.GetNumColors());
  if (transparent) {
    written.transparentIndex = kTransparentEntry;
    written.table[kTransparentEntry] = RgbQuad{};
    for (size_t i = 0; i < written.indices.size(); ++i) {
      if (bgra[4 * i + 3] < kOpaqueFrom) written.indices[i] = kTransparentEntry;
    }
  }
  return written;
}

// Bits of the smallest table of 2^bits entries (at least 2) that holds `count`.
uint32_t TableBits(size_t count) {
  uint32_t bits = 1;
  while ((size_t{1} << bits) < count) ++bits;
  return bits;
}

// The table written out to its full power-of-two size.
void WritePaddedTable(ByteWriter& writer, const RgbQuad* entries, size_t count, uint32_t bits) {
  WriteColourTable(writer, entries, static_cast<uint32_t>(count));
  for (size_t i = count; i < (size_t{1} << bits); ++i) WriteColourTable(writer, &kBlackEntry, 1);
}

void WriteLoopCount(ByteWriter& writer, uint32_t loopCount) {
  writer.U8(kExtensionIntroducer);
  writer.U8(kApplicationLabel);
  writer.U8(static_cast<uint8_t>(kApplicationIdSize));
  writer.Text(kLoopApplication);
  writer.U8(3);
  writer.U8(1);
  writer.U16Le(static_cast<uint16_t>(loopCount == 0 ? 0 : std::min<uint32_t>(loopCount - 1, 0xFFFF)));
  writer.U8(0);
}

uint16_t DelayUnits(uint32_t milliseconds) {
  return static_cast<uint16_t>(std::min<uint32_t>((milliseconds + kMillisecondsPerDelayUnit / 2) / kMillisecondsPerDelayUnit, 0xFFFF));
}

// Every frame as one image at the top-left corner of a screen that holds the largest;
// the loop count in a NETSCAPE2.0 extension unless the animation plays once. Frames that
// show transparency need the one before cleared away, so then every frame is disposed of
// to the background.
void WriteAnimation(const CxImage& image, ByteWriter& writer) {
  uint32_t width = 0;
  uint32_t height = 0;
  bool transparency = false;
  for (uint32_t i = 0; i < image.GetFrameCount(); ++i) {
    width = std::max(width, image.GetFrame(i).GetWidth());
    height = std::max(height, image.GetFrame(i).GetHeight());
    transparency = transparency || HasTransparency(image.GetFrame(i));
  }
  const SharedTable shared(image);
  writer.Text("GIF89a");
  writer.U16Le(static_cast<uint16_t>(width));
  writer.U16Le(static_cast<uint16_t>(height));
  const uint32_t globalBits = shared.Usable() ? TableBits(image.GetNumColors()) : 1;
  writer.U8(static_cast<uint8_t>(shared.Usable() ? 0x80 | ((globalBits - 1) << 4) | (globalBits - 1) : 0x70));
  writer.U8(0);  // background index
  writer.U8(0);  // aspect ratio
  if (shared.Usable()) WritePaddedTable(writer, image.GetPalette(), image.GetNumColors(), globalBits);
  if (image.GetLoopCount() != 1) WriteLoopCount(writer, image.GetLoopCount());
  const uint8_t disposal = transparency ? kDisposeToBackground : 1;
  for (uint32_t i = 0; i < image.GetFrameCount(); ++i) {
    const CxImage& frame = image.GetFrame(i);
    WrittenFrame written;
    if (!shared.Map(frame, written)) written = OwnTableFrame(frame);
    const bool transparent = written.transparentIndex >= 0;
    WriteGraphicControl(writer, transparent, static_cast<uint8_t>(transparent ? written.transparentIndex : 0), disposal,
                        DelayUnits(frame.GetFrameDelay()));
    const bool local = !written.table.empty();
    const uint32_t bits = local ? TableBits(written.table.size()) : globalBits;
    WriteImageDescriptor(writer, 0, 0, frame.GetWidth(), frame.GetHeight(),
                         static_cast<uint8_t>(local ? 0x80 | (bits - 1) : 0));
    if (local) WritePaddedTable(writer, written.table.data(), written.table.size(), bits);
    WriteImageData(writer, written.indices, std::max<int>(static_cast<int>(bits), 2));
  }
}

}  // namespace

bool IsGifFile(const FileHead& head) {
  const FileBytes file = head.Bytes();
  return file.size() >= kSignatureSize && (std::memcmp(file.data(), "GIF87a", kSignatureSize) == 0 ||
                                           std::memcmp(file.data(), "GIF89a", kSignatureSize) == 0);
}

bool DecodeGif(FileBytes file, CxImage& image) { return GifReader(file, image, true).Read(); }

bool DecodeGifWith(FileBytes file, const LoadOptions& options, CxImage& image) {
  return GifReader(file, image, options.KeepsFurtherFrames(kImageGif)).Read();
}

uint64_t ProbeGifFrames(const FileHead& head, size_t& walked) {
  ByteReader in(head.Bytes());
  in.Skip(kSignatureSize + 4);  // signature, screen width and height
  const uint8_t flags = in.U8();
  in.Skip(2);  // background index, aspect ratio
  if (flags & 0x80) in.Skip(size_t{3} << ((flags & 7) + 1));
  walked = 0;
  if (in.Failed()) return 1;
  return 1 + CountImages(in, &walked).afterFirstFrame;
}

bool EncodeGif(const CxImage& image, const EncodeExtras&, OutputBytes& out, std::string& error) {
  if (!RequirePicture(image, error)) return false;
  for (uint32_t i = 0; i < image.GetFrameCount(); ++i) {
    if (image.GetFrame(i).GetWidth() > kMaxSide || image.GetFrame(i).GetHeight() > kMaxSide) {
      error = "GIF: picture too large for a GIF file";
      return false;
    }
  }
  ByteWriter writer(out);
  if (image.GetFrameCount() > 1) {
    WriteAnimation(image, writer);
  } else if (image.GetBpp() == 24) {
    WriteScreen(writer, image, kTrueColourScreenFlags);
    const std::optional<RgbQuad> clearedColour = ClearedPixelsColour(image);
    for (uint32_t top = 0; top < image.GetHeight(); top += kTileHeight) {
      for (uint32_t left = 0; left < image.GetWidth(); left += kTileWidth) {
        WriteTile(image, left, top, clearedColour, writer);
      }
    }
  } else {
    WritePalettePicture(image, writer);
  }
  writer.U8(kTrailer);
  return true;
}

}  // namespace codecs
