// GIF files. Reading gives the first frame: the first image, plus the images that
// follow it without delay and without overlapping what is already drawn, which is how
// a true-colour GIF is cut into tiles. Writing gives GIF89a: one image for palette
// pictures, 17 x 15 tiles with their own colour tables for 24-bit pictures.
#include <algorithm>
#include <array>
#include <cstring>

#include "imaging/picture/ByteOrder.h"
#include "imaging/formats/common/ByteReader.h"
#include "imaging/formats/common/ByteWriter.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/gif/GifLzw.h"

namespace codecs {
namespace {

constexpr size_t kSignatureSize = 6;  // "GIF87a" or "GIF89a"
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kMaxSubBlock = 255;
constexpr uint32_t kMaxSide = 0xFFFF;
constexpr uint32_t kTileWidth = 17;
constexpr uint32_t kTileHeight = 15;
constexpr uint32_t kTileTableSize = 256;
constexpr uint8_t kTrueColourScreenFlags = 0x11;  // no global table
constexpr uint8_t kLocalTableFlags = 0x87;        // local table of 256 entries
constexpr uint8_t kNoTransparentIndex = 0xFF;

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

// Reads blocks up to the next image descriptor, keeping the graphic control extension
// met on the way.
BlockResult NextImage(ByteReader& in, ImageBlock& image) {
  image.control = GraphicControl{};
  for (;;) {
    if (in.AtEnd()) return BlockResult::kEnd;
    const uint8_t introducer = in.U8();
    if (introducer == kTrailer) return BlockResult::kEnd;
    if (introducer == 0) continue;  // stray padding between blocks
    if (introducer == kExtensionIntroducer) {
      const uint8_t label = in.U8();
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

class GifReader {
 public:
  GifReader(FileBytes file, CxImage& image) : file_(file), in_(file), image_(image) {}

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

    ImageBlock first;
    switch (NextImage(in_, first)) {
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
    if (!CheckPictureSize(image_, "GIF", canvasWidth_, canvasHeight_)) return false;
    if (!PlausibleCompressed(canvasPixels, file_.size())) return Truncated(image_, "GIF");
    std::string reason;
    if (!ReadImageData(in_, first, reason)) return DecodeFailure(image_, reason);
    if (!DrawPalettePicture(first)) return false;
    return ReadTiles(first);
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
  bool ReadTiles(const ImageBlock& first) {
    GraphicControl previous = first.control;
    std::vector<bool> covered;
    ImageBlock tile;
    while (previous.delay == 0 && previous.disposal <= 1) {
      if (NextImage(in_, tile) != BlockResult::kImage || !FitsUncovered(first, tile, covered)) break;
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
    }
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
  uint32_t screenWidth_ = 0;
  uint32_t screenHeight_ = 0;
  uint32_t canvasWidth_ = 0;
  uint32_t canvasHeight_ = 0;
  uint8_t background_ = 0;
  ColourTable global_;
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

void WriteGraphicControl(ByteWriter& writer, bool transparent, uint8_t transparentIndex) {
  constexpr uint8_t kDisposal = 0;
  constexpr uint16_t kDelay = 0;
  writer.U8(kExtensionIntroducer);
  writer.U8(kGraphicControlLabel);
  writer.U8(4);
  writer.U8(((kDisposal << 2) & 0x1C) | (transparent ? 1 : 0));
  writer.U16Le(kDelay);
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

// One 17 x 15 tile: its colour table holds each pixel's colour at r * 17 + 1 + c (r
// counted from the tile's bottom row), and each pixel takes the lowest entry of its
// colour; entry 0 holds the transparent colour, or black.
void WriteTile(const CxImage& image, uint32_t left, uint32_t top, ByteWriter& writer) {
  const uint32_t width = std::min(kTileWidth, image.GetWidth() - left);
  const uint32_t height = std::min(kTileHeight, image.GetHeight() - top);
  const bool transparent = image.GetTransIndex() >= 0;
  std::array<RgbQuad, kTileTableSize> table{};
  if (transparent) table[0] = image.GetTransColor();
  table[0].reserved = 0;
  const uint32_t bottomY = image.GetHeight() - top - height;  // picture row of the tile's bottom row
  for (uint32_t r = 0; r < height; ++r) {
    for (uint32_t c = 0; c < width; ++c) {
      RgbQuad colour = image.GetPixelColor(left + c, bottomY + r);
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

}  // namespace

bool IsGifFile(const FileHead& head) {
  const FileBytes file = head.Bytes();
  return file.size() >= kSignatureSize && (std::memcmp(file.data(), "GIF87a", kSignatureSize) == 0 ||
                                           std::memcmp(file.data(), "GIF89a", kSignatureSize) == 0);
}

bool DecodeGif(FileBytes file, CxImage& image) { return GifReader(file, image).Read(); }

bool EncodeGif(const CxImage& image, const EncodeExtras&, OutputBytes& out, std::string& error) {
  if (!RequirePicture(image, error)) return false;
  if (image.GetWidth() > kMaxSide || image.GetHeight() > kMaxSide) {
    error = "GIF: picture too large for a GIF file";
    return false;
  }
  ByteWriter writer(out);
  if (image.GetBpp() == 24) {
    WriteScreen(writer, image, kTrueColourScreenFlags);
    for (uint32_t top = 0; top < image.GetHeight(); top += kTileHeight) {
      for (uint32_t left = 0; left < image.GetWidth(); left += kTileWidth) WriteTile(image, left, top, writer);
    }
  } else {
    WritePalettePicture(image, writer);
  }
  writer.U8(kTrailer);
  return true;
}

}  // namespace codecs
