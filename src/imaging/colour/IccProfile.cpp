/*
 * Decides whether an ICC profile may be kept and whether it fits grey or colour pixels, from its
 * header and tag table alone; what the tags contain is not examined. Read32 relies on its callers
 * for bounds. Both public tests therefore check the size before they read any field.
 */
#include "imaging/colour/IccProfile.h"

#include "imaging/formats/common/ByteReader.h"

namespace imaging {
namespace {

using codecs::ByteReader;

// Header fields (ICC.1): all big-endian.
constexpr size_t kOffsetSize = 0;
constexpr size_t kOffsetVersion = 8;
constexpr size_t kOffsetClass = 12;
constexpr size_t kOffsetColourSpace = 16;
constexpr size_t kOffsetConnectionSpace = 20;
constexpr size_t kOffsetSignature = 36;
constexpr size_t kOffsetIntent = 64;
constexpr size_t kHeaderSize = 128;
constexpr size_t kTagEntrySize = 12;

// "RGB " becomes 0x52474220, the value Read32 gives for those four bytes in a profile, so
// signatures compare as plain integers.
constexpr uint32_t Signature(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
         uint8_t(text[3]);
}

constexpr uint32_t kProfileSignature = Signature("acsp");
constexpr uint32_t kRgb = Signature("RGB ");
constexpr uint32_t kGrey = Signature("GRAY");
constexpr uint32_t kXyz = Signature("XYZ ");
constexpr uint32_t kLab = Signature("Lab ");
constexpr uint32_t kAbstractClass = Signature("abst");
constexpr uint32_t kDeviceLinkClass = Signature("link");
constexpr uint32_t kLastIntent = 0xFFFF;

// Callers check that the four bytes lie inside the profile.
uint32_t Read32(std::span<const uint8_t> bytes, size_t offset) {
  ByteReader reader(bytes.subspan(offset));
  return reader.U32Be();
}

bool TagsInside(std::span<const uint8_t> profile) {
  const uint64_t count = Read32(profile, kHeaderSize);
  // Dividing the room left bounds the count before any entry is read: a 160-byte profile has 28
  // bytes after the count, so at most 2 entries.
  if (count > (profile.size() - kHeaderSize - 4) / kTagEntrySize) return false;
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = kHeaderSize + 4 + i * kTagEntrySize;
    const uint64_t start = Read32(profile, entry + 4);
    const uint64_t length = Read32(profile, entry + 8);
    // The start is tested first, since the subtraction would wrap for a start beyond the end; data
    // may stop exactly at the profile's end.
    if (start > profile.size() || length > profile.size() - start) return false;
  }
  return true;
}

}  // namespace

bool IccProfileUsable(std::span<const uint8_t> profile) {
  // The extra 4 bytes are the tag count, which TagsInside reads without a check of its own.
  if (profile.size() < kHeaderSize + 4 || profile.size() > kMaxIccProfileBytes) return false;
  const uint32_t colourSpace = Read32(profile, kOffsetColourSpace);
  const uint32_t connectionSpace = Read32(profile, kOffsetConnectionSpace);
  const uint32_t profileClass = Read32(profile, kOffsetClass);
  // From version 4 on, profiles are padded to a multiple of four bytes.
  const bool padded = profile[kOffsetVersion] < 4 || profile.size() % 4 == 0;
  return Read32(profile, kOffsetSize) == profile.size() && padded &&
         Read32(profile, kOffsetSignature) == kProfileSignature && Read32(profile, kOffsetIntent) < kLastIntent &&
         (colourSpace == kRgb || colourSpace == kGrey) && (connectionSpace == kXyz || connectionSpace == kLab) &&
         profileClass != kAbstractClass && profileClass != kDeviceLinkClass && TagsInside(profile);
}

bool IccProfileDescribes(std::span<const uint8_t> profile, PixelKind kind) {
  if (profile.size() < kHeaderSize || profile.size() > kMaxIccProfileBytes) return false;
  return Read32(profile, kOffsetColourSpace) == (kind == PixelKind::Colour ? kRgb : kGrey);
}

}  // namespace imaging
