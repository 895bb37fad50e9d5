#include "imaging/formats/png/PngProfileChunks.h"

#include <zlib.h>

#include <array>
#include <new>
#include <string_view>

#include "imaging/picture/ByteOrder.h"
#include "imaging/formats/common/ByteWriter.h"

namespace codecs {
namespace {

constexpr std::string_view kProfileName = "ICC profile";
constexpr size_t kOffsetIntent = 64;
constexpr size_t kOffsetProfileId = 84;

// The published sRGB profiles libpng recognises: size, rendering intent, the profile
// ID (zero in the older ones), Adler-32 and CRC-32 of the whole profile.
struct KnownProfile {
  uint32_t size;
  uint32_t intent;
  std::array<uint32_t, 4> id;
  uint32_t adler;
  uint32_t crc;
};

constexpr KnownProfile kSrgbProfiles[] = {
    {3048, 0, {0x29f83dde, 0xaff255ae, 0x7842fae4, 0xca83390d}, 0x0a3fd9f6, 0x3b8772b9},  // v2, black scaled
    {3052, 1, {0xc95bd637, 0xe95d8a3b, 0x0df38f99, 0xc1320389}, 0x4909e5e1, 0x427ebb21},  // v2, no black scaling
    {60988, 0, {0xfc663378, 0x37e2886b, 0xfd72e983, 0x8228f1b8}, 0xfd2144a1, 0x306fd8ae},  // v4, display class
    {60960, 0, {0x34562abf, 0x994ccd06, 0x6d2c5721, 0xd0d68c5d}, 0x209c35d2, 0xbbef7812},  // v4
    {3024, 1, {0, 0, 0, 0}, 0xa054d762, 0x5d5129ce},                                        // v2, no BPC
    {3144, 0, {0, 0, 0, 0}, 0xf784f3fb, 0x182ea552},  // the widespread v2 of 1998, perceptual
    {3144, 1, {0, 0, 0, 0}, 0x0398f3fc, 0xf29e526d},  // the same, media-relative
};

// The sRGB gamma (1 / 2.2 in units of 1 / 100000) and chromaticities: white, red,
// green and blue points, x then y.
constexpr uint32_t kSrgbGamma = 45455;
constexpr uint32_t kSrgbChromaticities[8] = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};

// libpng takes the first entry whose ID, size and intent match, and the profile is that
// one only when its checksums match too.
bool IsKnownSrgbProfile(std::span<const uint8_t> profile) {
  const uint32_t intent = imaging::LoadBe32(profile.data() + kOffsetIntent);
  for (const KnownProfile& known : kSrgbProfiles) {
    bool sameId = true;
    for (size_t i = 0; i < known.id.size(); ++i) {
      sameId = sameId && imaging::LoadBe32(profile.data() + kOffsetProfileId + 4 * i) == known.id[i];
    }
    if (!sameId || profile.size() != known.size || intent != known.intent) continue;
    return adler32(adler32(0, nullptr, 0), profile.data(), static_cast<uInt>(profile.size())) == known.adler &&
           crc32(0, profile.data(), static_cast<uInt>(profile.size())) == known.crc;
  }
  return false;
}

// zlib's default level, with the window cut down for small profiles the way libpng
// does it, and the smallest window that covers the profile stated in the header.
std::vector<uint8_t> DeflateProfile(std::span<const uint8_t> profile) {
  constexpr size_t kSmallData = 16384;
  constexpr size_t kLookahead = 262;  // the room zlib needs beyond the data
  int windowBits = 15;
  if (profile.size() <= kSmallData) {
    while (profile.size() + kLookahead <= size_t{1} << (windowBits - 1)) --windowBits;
  }
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  std::vector<uint8_t> compressed(deflateBound(&stream, static_cast<uLong>(profile.size())));
  stream.next_in = const_cast<Bytef*>(profile.data());
  stream.avail_in = static_cast<uInt>(profile.size());
  stream.next_out = compressed.data();
  stream.avail_out = static_cast<uInt>(compressed.size());
  const int result = deflate(&stream, Z_FINISH);
  compressed.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::bad_alloc();

  // The window named in the stream's first byte: the smallest that holds the profile.
  if (profile.size() <= kSmallData && (compressed[0] & 0x0F) == Z_DEFLATED) {
    unsigned info = compressed[0] >> 4;
    while (info > 0 && profile.size() <= size_t{1} << (info + 7)) --info;
    compressed[0] = static_cast<uint8_t>((info << 4) | Z_DEFLATED);
    const unsigned flags = compressed[1] & 0xE0u;
    compressed[1] = static_cast<uint8_t>(flags + 0x1F - ((compressed[0] << 8) + flags) % 0x1F);
  }
  return compressed;
}

}  // namespace

void AppendPngProfileChunks(std::span<const uint8_t> profile, std::vector<PngChunk>& chunks) {
  const bool srgb = IsKnownSrgbProfile(profile);
  if (srgb) {
    PngChunk gamma{{'g', 'A', 'M', 'A'}, {}};
    ByteWriter(gamma.data).U32Be(kSrgbGamma);
    chunks.push_back(std::move(gamma));
  }
  PngChunk icc{{'i', 'C', 'C', 'P'}, {}};
  ByteWriter writer(icc.data);
  writer.Text(kProfileName);
  writer.U8(0);  // end of the name
  writer.U8(0);  // deflate
  writer.Bytes(DeflateProfile(profile));
  chunks.push_back(std::move(icc));
  if (srgb) {
    PngChunk chromaticities{{'c', 'H', 'R', 'M'}, {}};
    ByteWriter chromaticityWriter(chromaticities.data);
    for (const uint32_t value : kSrgbChromaticities) chromaticityWriter.U32Be(value);
    chunks.push_back(std::move(chromaticities));
  }
}

}  // namespace codecs
