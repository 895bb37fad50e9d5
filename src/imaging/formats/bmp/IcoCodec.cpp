// Icon and cursor files: a directory of images, each a bitmap with an AND mask or a PNG
// file. Reading gives the first image; writing gives one icon image.
#include <algorithm>
#include <cstring>

#include "imaging/formats/common/ByteReader.h"
#include "imaging/formats/common/ByteWriter.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/bmp/DibReader.h"

namespace codecs {
namespace {

constexpr uint16_t kIconType = 1;
constexpr uint16_t kCursorType = 2;
constexpr uint32_t kDirectorySize = 6;
constexpr uint32_t kEntrySize = 16;
constexpr uint32_t kMaxIconSide = 255;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The colour the transparent index stands for: its palette entry in palette pictures.
RgbQuad TransparentColour(const CxImage& image) {
  if (image.GetBpp() == 24) return image.GetTransColor();
  return image.GetPaletteColor(static_cast<uint8_t>(image.GetTransIndex()));
}

bool SameColour(RgbQuad a, RgbQuad b) { return a.blue == b.blue && a.green == b.green && a.red == b.red; }

// The AND mask: a bit is set where the pixel's alpha is 0, its palette alpha is 0, or
// its colour is the transparent colour.
bool IsMasked(const CxImage& image, uint32_t x, uint32_t y) {
  if (image.AlphaIsValid() && *image.AlphaGetPointer(x, y) == 0) return true;
  const RgbQuad colour = image.GetPixelColor(x, y);
  if (image.GetBpp() != 24 && image.AlphaPaletteIsEnabled() && colour.reserved == 0) return true;
  return image.GetTransIndex() >= 0 && SameColour(colour, TransparentColour(image));
}

}  // namespace

bool IsIcoFile(const FileHead& head) {
  const FileBytes file = head.Bytes();
  ByteReader in(file);
  const uint16_t reserved = in.U16Le();
  const uint16_t type = in.U16Le();
  const uint16_t count = in.U16Le();
  return !in.Failed() && reserved == 0 && (type == kIconType || type == kCursorType) && count != 0;
}

bool DecodeIco(FileBytes file, CxImage& image) {
  if (!IsIcoFile(file)) return DecodeFailure(image, "ICO: not an icon or cursor file");
  ByteReader in(file);
  in.Skip(kDirectorySize);
  in.Skip(8);  // width, height, colours, reserved, planes or hot spot
  const uint32_t size = in.U32Le();
  const uint32_t offset = in.U32Le();
  if (in.Failed()) return Truncated(image, "ICO");
  if (offset < kDirectorySize + kEntrySize || offset >= file.size()) {
    return DecodeFailure(image, "ICO: image offset outside the file");
  }
  const FileBytes data = file.subspan(offset);
  if (data.size() >= sizeof(kPngSignature) && std::memcmp(data.data(), kPngSignature, sizeof(kPngSignature)) == 0) {
    if (!DecodePng(data.first(std::min<size_t>(std::max<uint32_t>(size, sizeof(kPngSignature)), data.size())),
                   image)) {
      return false;
    }
    image.SetType(kImageIco);
    return true;
  }
  DibSource source;
  source.file = file;
  source.headerOffset = offset;
  source.iconImage = true;
  source.type = kImageIco;
  source.format = "ICO";
  return DecodeDib(source, image);
}

bool EncodeIco(const CxImage& image, const EncodeExtras&, OutputBytes& out, std::string& error) {
  if (!RequirePicture(image, error)) return false;
  const uint32_t width = image.GetWidth();
  const uint32_t height = image.GetHeight();
  if (width > kMaxIconSide || height > kMaxIconSide || (image.GetBpp() != 24 && image.GetPalette() == nullptr)) {
    error = "Can't save this image as icon";
    return false;
  }
  const bool withAlpha = image.GetBpp() == 24 && image.AlphaIsValid();
  const uint16_t bits = withAlpha ? 32 : image.GetBpp();
  const uint32_t colours = image.GetNumColors();
  const uint32_t colourRowBytes = (width * bits + 31) / 32 * 4;
  const uint32_t maskRowBytes = (width + 31) / 32 * 4;
  const uint32_t pixelBytes = (colourRowBytes + maskRowBytes) * height;
  const uint32_t imageBytes = CxImage::kHeaderSize + colours * 4 + pixelBytes;

  ByteWriter writer(out);
  writer.U16Le(0);
  writer.U16Le(kIconType);
  writer.U16Le(1);
  writer.U8(static_cast<uint8_t>(width));
  writer.U8(static_cast<uint8_t>(height));
  writer.U8(static_cast<uint8_t>(colours));
  writer.U8(0);
  writer.U16Le(1);  // planes
  writer.U16Le(bits);
  writer.U32Le(imageBytes);
  writer.U32Le(kDirectorySize + kEntrySize);

  // The picture's own header, with the doubled height of colour rows and mask rows.
  const uint8_t* header = image.GetDIB();
  writer.U32Le(CxImage::kHeaderSize);
  writer.U32Le(width);
  writer.U32Le(height * 2);
  writer.U16Le(1);
  writer.U16Le(bits);
  writer.U32Le(0);  // no compression
  writer.U32Le(pixelBytes);
  writer.Bytes({header + 24, 16});  // pixels per metre, colours used and important
  for (uint32_t i = 0; i < colours; ++i) {
    const RgbQuad entry = image.GetPaletteColor(static_cast<uint8_t>(i));
    writer.U8(entry.blue);
    writer.U8(entry.green);
    writer.U8(entry.red);
    writer.U8(0);
  }
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = image.GetBits(y);
    if (!withAlpha) {
      writer.Bytes({row, colourRowBytes});
      continue;
    }
    for (uint32_t x = 0; x < width; ++x) {
      writer.Bytes({row + 3 * x, 3});
      writer.U8(*image.AlphaGetPointer(x, y));
    }
  }
  std::vector<uint8_t> maskRow(maskRowBytes);
  for (uint32_t y = 0; y < height; ++y) {
    std::fill(maskRow.begin(), maskRow.end(), uint8_t{0});
    for (uint32_t x = 0; x < width; ++x) {
      if (IsMasked(image, x, y)) maskRow[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    writer.Bytes(maskRow);
  }
  return true;
}

}  // namespace codecs
