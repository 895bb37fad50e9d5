// The picture's storage: creation, the DIB block, palette, pixel and alpha access.
#include "imaging/picture/CxImage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "imaging/picture/ByteOrder.h"
#include "imaging/picture/PixelRows.h"
#include "imaging/picture/Resolution.h"

namespace {

// Header fields of the BITMAPINFOHEADER at the start of the block.
constexpr uint32_t kOffsetSize = 0;
constexpr uint32_t kOffsetWidth = 4;
constexpr uint32_t kOffsetHeight = 8;
// Planes and bit count are 16-bit fields sharing one 32-bit word, bytes 12-13 and 14-15, so they
// are written with WriteHeader16. A 32-bit store at offset 14 would spill into the field at 16.
constexpr uint32_t kOffsetPlanes = 12;
constexpr uint32_t kOffsetBitCount = 14;
constexpr uint32_t kOffsetImageSize = 20;
constexpr uint32_t kOffsetXPelsPerMeter = 24;
constexpr uint32_t kOffsetYPelsPerMeter = 28;
constexpr uint32_t kOffsetClrUsed = 32;
constexpr uint32_t kOffsetClrImportant = 36;

constexpr size_t kMaxErrorLength = 255;

// Dots per inch to pixels per metre, kept inside the header's signed 32 bits.
uint32_t HeaderPixelsPerMetre(int32_t dpi) {
  // Clamping is done in 64 bits, before narrowing. The cast through int32_t then keeps the bit
  // pattern of a negative value in the unsigned field.
  return static_cast<uint32_t>(static_cast<int32_t>(std::clamp<int64_t>(
      imaging::PixelsPerMetre(dpi), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
}

}  // namespace

CxImage::CxImage(uint32_t type) : type_(type) {}

// The old picture is destroyed before the arguments are looked at, so a failed call also loses it.
// Resolution, transparent index, metadata and further frames are not touched, and the stored
// resolution goes into the new header.
bool CxImage::Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t type, Rows rows) {
  Destroy();
  if (width == 0 || height == 0) {
    SetLastError(ImageError::BadSize);
    return false;
  }
  const uint16_t bits = imaging::RoundBitCount(bpp);
  // Gives 2, 16 or 256 palette entries for 1, 4 or 8 bits; 0 marks a 24-bit picture throughout the
  // class.
  const uint32_t colours = bits == 24 ? 0 : 1u << bits;
  // Every size is checked before it is multiplied; the block's sizes are 32-bit fields.
  const uint64_t rowBytes = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  const uint64_t fixedBytes = kHeaderSize + static_cast<uint64_t>(colours) * 4;
  const uint64_t limit = std::numeric_limits<uint32_t>::max();
  // Dividing the limit avoids forming rowBytes * height, which can exceed even 64 bits for extreme
  // sizes. The subtraction cannot wrap, as fixedBytes is at most 40 + 256 * 4 = 1064.
  if (rowBytes > (limit - fixedBytes) / height) {
    SetLastError(ImageError::OutOfMemory, "not enough memory for the picture");
    return false;
  }
  const uint64_t imageBytes = rowBytes * height;
  try {
    dib_.clear();
    if (rows == Rows::kZeroed) {
      dib_.assign(static_cast<size_t>(fixedBytes + imageBytes), 0);
    } else {
      dib_.resize(static_cast<size_t>(fixedBytes + imageBytes));
      // Header and palette are zeroed in this mode too: the caller promises only the rows, and
      // header fields not written below must read as 0, among them the important-colour count,
      // where 0 means all.
      std::fill_n(dib_.begin(), fixedBytes, uint8_t{0});
      // From the byte that holds the row's last partial pixel, if any, to the row's end.
      const uint64_t pixelBytes = static_cast<uint64_t>(width) * bits / 8;
      // For 10 pixels at 1 bit, rowBytes is 4 and pixelBytes is 10 / 8 = 1, so bytes 1 to 3 of
      // each row are cleared. Byte 1 also holds the last two pixels, which the caller fills in
      // afterwards.
      for (uint64_t row = 0; row < height; ++row) {
        std::fill(dib_.begin() + static_cast<ptrdiff_t>(fixedBytes + row * rowBytes + pixelBytes),
                  dib_.begin() + static_cast<ptrdiff_t>(fixedBytes + (row + 1) * rowBytes), uint8_t{0});
      }
    }
  } catch (const std::bad_alloc&) {
    dib_.clear();
    SetLastError(ImageError::OutOfMemory, "not enough memory for the picture");
    return false;
  }
  // Set only once the block exists, so every failure above leaves the zeros from Destroy.
  width_ = width;
  height_ = height;
  bpp_ = bits;
  effWidth_ = static_cast<uint32_t>(rowBytes);
  numColors_ = colours;
  type_ = type;

  WriteHeader(kOffsetSize, kHeaderSize);
  WriteHeader(kOffsetWidth, width);
  WriteHeader(kOffsetHeight, height);
  WriteHeader16(kOffsetPlanes, 1);
  WriteHeader16(kOffsetBitCount, bits);
  WriteHeader(kOffsetImageSize, static_cast<uint32_t>(imageBytes));
  WriteHeader(kOffsetClrUsed, colours);
  WriteResolution();
  return true;
}

// Type, resolution, transparent index, last error and further frames survive. The remembered
// nearest colour has to go, because its index refers to the palette being freed.
void CxImage::Destroy() {
  dib_.clear();
  dib_.shrink_to_fit();
  AlphaDelete();
  width_ = 0;
  height_ = 0;
  fileWidth_ = 0;
  fileHeight_ = 0;
  bpp_ = 0;
  effWidth_ = 0;
  numColors_ = 0;
  ForgetNearest();
}

// The alpha plane is replaced even when the source has none, so this picture's own plane is lost
// then; ReplaceKeepingAlpha exists for the other case. The recorded file size stays as well.
void CxImage::Transfer(CxImage& source) {
  if (&source == this) return;
  dib_ = std::move(source.dib_);
  alpha_ = std::move(source.alpha_);
  width_ = source.width_;
  height_ = source.height_;
  bpp_ = source.bpp_;
  effWidth_ = source.effWidth_;
  numColors_ = source.numColors_;
  ForgetNearest();
  // The block arrives with the source's resolution in its header, so this picture's own is written
  // over it.
  WriteResolution();
  // Must come last: it zeroes the sizes copied above, so that the source does not report
  // dimensions without a block.
  source.Destroy();
}

// Dropping nested frames keeps the sequence one level deep, which GetFrame's indexing expects.
// Appending may move the stored frames, so references from GetFrame for index 1 and up must not be
// kept across this call.
void CxImage::AddFrame(CxImage frame) {
  frame.furtherFrames_.clear();
  furtherFrames_.push_back(std::move(frame));
}

// The plane travels through `result`, because Transfer overwrites alpha_ with whatever the source
// holds. The sizes must match, as the plane is addressed by width_.
void CxImage::ReplaceKeepingAlpha(CxImage& result) {
  result.alpha_ = std::move(alpha_);
  Transfer(result);
}

void CxImage::SetXDPI(int32_t dpi) {
  xDpi_ = dpi;
  WriteResolution();
}

void CxImage::SetYDPI(int32_t dpi) {
  yDpi_ = dpi;
  WriteResolution();
}

void CxImage::SetLastError(ImageError code, const std::string& text) {
  lastErrorCode_ = code;
  lastError_ = (text.empty() ? std::string(ImageErrorText(code)) : text).substr(0, kMaxErrorLength);
}

// Does no check of its own, like the two writers below: the block must exist, so callers test
// IsValid first or have just created it.
uint32_t CxImage::ReadHeader(uint32_t offset) const { return imaging::LoadLe32(dib_.data() + offset); }

void CxImage::WriteHeader(uint32_t offset, uint32_t value) { imaging::StoreLe32(dib_.data() + offset, value); }

void CxImage::WriteHeader16(uint32_t offset, uint16_t value) { imaging::StoreLe16(dib_.data() + offset, value); }

void CxImage::WriteResolution() {
  // Without a block the resolution lives only in xDpi_ and yDpi_ until Create or Transfer writes
  // it.
  if (!IsValid()) return;
  WriteHeader(kOffsetXPelsPerMeter, HeaderPixelsPerMetre(xDpi_));
  WriteHeader(kOffsetYPelsPerMeter, HeaderPixelsPerMetre(yDpi_));
}

// --- Pixel rows ------------------------------------------------------------------------

uint8_t* CxImage::GetBits(uint32_t row) {
  return const_cast<uint8_t*>(static_cast<const CxImage*>(this)->GetBits(row));
}

const uint8_t* CxImage::GetBits(uint32_t row) const {
  if (!IsValid() || row >= height_) return nullptr;
  // Example: 8 bits and width 10 give 12-byte rows and a 1024-byte palette, so row 2 starts at 40
  // + 1024 + 2 * 12 = 1088.
  return dib_.data() + kHeaderSize + numColors_ * 4 + static_cast<size_t>(row) * effWidth_;
}

// --- Palette ---------------------------------------------------------------------------

uint32_t CxImage::GetClrImportant() const { return IsValid() ? ReadHeader(kOffsetClrImportant) : 0; }

void CxImage::SetClrImportant(uint32_t count) {
  if (!IsValid()) return;
  WriteHeader(kOffsetClrImportant, count);
  ForgetNearest();
}

// Forgetting happens when the pointer is handed out, not when entries are written. Code that calls
// GetNearestIndex and then changes entries must fetch the pointer again first. SetPaletteColor,
// SetPalette and SetGrayPalette rely on this call to forget.
RgbQuad* CxImage::GetPalette() {
  ForgetNearest();
  return const_cast<RgbQuad*>(static_cast<const CxImage*>(this)->GetPalette());
}

const RgbQuad* CxImage::GetPalette() const {
  if (!IsValid() || numColors_ == 0) return nullptr;
  return reinterpret_cast<const RgbQuad*>(dib_.data() + kHeaderSize);
}

RgbQuad CxImage::GetPaletteColor(uint8_t index) const {
  const RgbQuad* palette = GetPalette();
  if (palette == nullptr || index >= numColors_) return RgbQuad{};
  return palette[index];
}

void CxImage::SetPaletteColor(uint8_t index, RgbQuad colour) {
  RgbQuad* palette = GetPalette();
  if (palette == nullptr || index >= numColors_) return;
  palette[index] = colour;
}

void CxImage::SetPalette(const RgbQuad* colours, uint32_t count) {
  RgbQuad* palette = GetPalette();
  if (palette == nullptr || colours == nullptr) return;
  // With a smaller count the remaining entries keep their old colours.
  std::copy_n(colours, std::min(count, numColors_), palette);
}

void CxImage::SetGrayPalette() {
  RgbQuad* palette = GetPalette();
  if (palette == nullptr) return;
  for (uint32_t i = 0; i < numColors_; ++i) {
    // Sixteen entries step by 17 (0, 17, ... 255) and two give 0 and 255. The divisor is at least
    // 1, since a palette has two entries or more.
    const auto level = static_cast<uint8_t>(i * 255 / (numColors_ - 1));
    palette[i] = RgbQuad{level, level, level, 0};
  }
}

// The test is level equal to index, not merely grey: the 16-entry ramp of SetGrayPalette fails at
// entry 1, which is 17, while its 256-entry ramp passes.
bool CxImage::IsGrayScale() const {
  const RgbQuad* palette = GetPalette();
  if (palette == nullptr) return false;
  for (uint32_t i = 0; i < numColors_; ++i) {
    if (palette[i].blue != i || palette[i].green != i || palette[i].red != i) return false;
  }
  return true;
}

uint8_t CxImage::GetNearestIndex(RgbQuad colour) {
  if (!IsValid() || numColors_ == 0) return 0;
  if (nearestValid_ && nearestColour_ == colour) return nearestIndex_;
  const uint32_t important = GetClrImportant();
  // SetClrImportant stores any count, so it is capped here to keep the search inside the palette.
  const uint32_t searched = important == 0 ? numColors_ : std::min(important, numColors_);
  // as_const picks the read-only GetPalette; the writable one would call ForgetNearest and
  // invalidate nearestSearch_ on every new colour.
  nearestIndex_ = nearestSearch_.Find(std::as_const(*this).GetPalette(), searched, colour);
  nearestColour_ = colour;
  nearestValid_ = true;
  return nearestIndex_;
}

// --- Pixels ----------------------------------------------------------------------------

uint8_t CxImage::GetPixelIndex(int64_t x, int64_t y) const {
  if (!IsValid() || numColors_ == 0) return 0;
  if (!IsInside(x, y)) {
    // A negative transIndex_, the default, means there is no transparent index.
    return transIndex_ >= 0 ? static_cast<uint8_t>(transIndex_) : *GetBits(0);
  }
  return imaging::ReadIndex(GetBits(static_cast<uint32_t>(y)), static_cast<uint32_t>(x), bpp_);
}

void CxImage::SetPixelIndex(int64_t x, int64_t y, uint8_t index) {
  if (!IsValid() || numColors_ == 0 || !IsInside(x, y)) return;
  imaging::WriteIndex(GetBits(static_cast<uint32_t>(y)), static_cast<uint32_t>(x), bpp_, index);
}

RgbQuad CxImage::GetPixelColor(int64_t x, int64_t y) const {
  if (!IsValid()) return RgbQuad{};
  // Comes before the bounds test so that outside coordinates reach GetPixelIndex's fallback. The
  // alpha plane is not consulted for palette pictures, even though SetPixelColor can write to it.
  if (numColors_ != 0) return GetPaletteColor(GetPixelIndex(x, y));
  if (!IsInside(x, y)) return RgbQuad{};
  const uint8_t* pixel = GetBits(static_cast<uint32_t>(y)) + x * 3;
  const uint8_t alpha = AlphaIsValid() ? *AlphaGetPointer(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) : 0;
  return RgbQuad{pixel[0], pixel[1], pixel[2], alpha};
}

void CxImage::SetPixelColor(int64_t x, int64_t y, RgbQuad colour, bool setAlpha) {
  if (!IsValid() || !IsInside(x, y)) return;
  if (numColors_ != 0) {
    SetPixelIndex(x, y, GetNearestIndex(colour));
  } else {
    uint8_t* pixel = GetBits(static_cast<uint32_t>(y)) + x * 3;
    pixel[0] = colour.blue;
    pixel[1] = colour.green;
    pixel[2] = colour.red;
  }
  // Applies to palette pictures too. A missing plane is not created, so call AlphaCreate
  // beforehand if the value must be kept.
  if (setAlpha && AlphaIsValid()) {
    *AlphaGetPointer(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = colour.reserved;
  }
}

// --- Alpha -----------------------------------------------------------------------------

bool CxImage::AlphaCreate() {
  if (!IsValid()) return false;
  if (AlphaIsValid()) return true;
  try {
    alpha_.assign(static_cast<size_t>(width_) * height_, 255);
  } catch (const std::bad_alloc&) {
    alpha_.clear();
    SetLastError(ImageError::OutOfMemory, "not enough memory for the picture's transparency");
    return false;
  }
  return true;
}

uint8_t* CxImage::AlphaGetPointer(uint32_t x, uint32_t y) {
  return const_cast<uint8_t*>(static_cast<const CxImage*>(this)->AlphaGetPointer(x, y));
}

const uint8_t* CxImage::AlphaGetPointer(uint32_t x, uint32_t y) const {
  if (!AlphaIsValid() || !IsInside(x, y)) return nullptr;
  // Alpha rows have no padding, so the step is width_ and not effWidth_: at width 10, pixel (3, 2)
  // is byte 23.
  return alpha_.data() + static_cast<size_t>(y) * width_ + x;
}

// One nonzero reserved byte is enough. A palette fresh from Create or SetGrayPalette has none and
// gives false; the enabled flag plays no part.
bool CxImage::AlphaPaletteIsValid() const {
  const RgbQuad* palette = GetPalette();
  if (palette == nullptr) return false;
  return std::any_of(palette, palette + numColors_, [](const RgbQuad& entry) { return entry.reserved != 0; });
}
