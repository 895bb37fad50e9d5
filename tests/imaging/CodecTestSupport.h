#pragma once
// Pictures, comparisons and file helpers shared by the codec tests.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/picture/CxImage.h"
#include "imaging/formats/Codecs.h"

namespace codectest {

// A flat `side` x `side` JPEG written by libjpeg directly: one value gives a grey file,
// three a YCbCr file of that RGB colour, four a CMYK file as Adobe writes it.
// `lumaSampling` is the first component's horizontal sampling factor (1, 2 or 4);
// `progressive` writes libjpeg's own progression of scans.
codecs::OutputBytes FlatLibjpegFile(const std::vector<uint8_t>& colour, int lumaSampling = 1, uint32_t side = 16,
                                    bool progressive = false);

// 24 bits with smooth ramps in every channel, as photographs have.
CxImage Gradient24(uint32_t width, uint32_t height);
// 24 bits with unrelated values in every byte, which only a lossless codec keeps.
CxImage Noise24(uint32_t width, uint32_t height);
// 8 bits with the identity grey ramp; pixel (x, y) is (x * 7 + y * 13) % 256.
CxImage Grey8(uint32_t width, uint32_t height);
// `count` palette entries, every one a different colour and none grey.
std::vector<RgbQuad> ColourfulPalette(uint32_t count);
// A palette picture of `bits` whose pixels cycle through the first `used` entries.
CxImage PalettePicture(uint32_t width, uint32_t height, uint32_t bits, const std::vector<RgbQuad>& palette,
                       uint32_t used);

// Largest difference of any channel between the colours of two pictures of the same size
// (palette pictures compare through their palettes); 256 when the sizes differ.
int MaxColourDifference(const CxImage& a, const CxImage& b);
// The mean absolute difference per channel between the colours of two pictures of the
// same size; 256 when the sizes differ.
double MeanColourDifference(const CxImage& a, const CxImage& b);
// Largest difference of alpha (255 where a picture has no alpha plane); 256 when the
// sizes differ.
int MaxAlphaDifference(const CxImage& a, const CxImage& b);
// The alpha a pixel shows with: its alpha plane's value, else 0 for the transparent index
// (for 24 bits, the transparent colour), else its palette entry's alpha when the palette
// carries alpha, else 255.
uint8_t ShownAlpha(const CxImage& picture, uint32_t x, uint32_t y);
// Same size and every pixel index equal (palette pictures of the same depth).
bool SameIndices(const CxImage& a, const CxImage& b);

// FNV-1a of `bytes`, going on from `hash`: a short name for pixels that every build must
// decode alike.
inline constexpr uint64_t kFnvStart = 14695981039346656037ull;
uint64_t Fnv1a(const uint8_t* bytes, size_t size, uint64_t hash = kFnvStart);

// What Save would hand a writer that holds everything: the picture's usable profile and
// all its metadata blocks.
EncodeExtras AllExtrasOf(const CxImage& image);
using Encoder = bool (*)(const CxImage&, const EncodeExtras&, codecs::OutputBytes&, std::string&);
codecs::OutputBytes Encode(Encoder encoder, const CxImage& image);
codecs::OutputBytes EncodeAtQuality(Encoder encoder, const CxImage& image, uint8_t quality);
CxImage Decode(bool (*decoder)(codecs::FileBytes, CxImage&), const codecs::OutputBytes& bytes);

// An EXIF block (a little-endian TIFF structure, without JPEG's marker) whose one
// directory holds these SHORT entries, in the order given.
struct ExifShort {
  uint16_t tag;
  uint16_t value;
};
std::vector<uint8_t> ExifBlockOf(const std::vector<ExifShort>& entries);
inline constexpr uint16_t kExifOrientation = 274;
// `jpeg` with an APP1 EXIF segment for each of `blocks`, in order, right after its start of image.
codecs::OutputBytes WithExifSegments(const codecs::OutputBytes& jpeg, const std::vector<std::vector<uint8_t>>& blocks);

// A file of tests/data/imaging.
std::wstring DataFile(const std::wstring& name);
codecs::OutputBytes ReadBytes(const std::wstring& path);
bool WriteBytes(const std::wstring& path, const codecs::OutputBytes& bytes);

}  // namespace codectest
