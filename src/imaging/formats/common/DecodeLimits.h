#pragma once
// Size limits and failure handling shared by our own decoders. Sizes come from hostile
// files, so every picture is checked against fixed limits and against what the file
// can plausibly hold before anything is allocated.
#include <cstdint>
#include <string>

#include "imaging/picture/CxImage.h"

namespace codecs {

// At most 2^28 pixels (768 MiB at 24 bits): far beyond any real picture, small enough
// that no 32-bit size overflows.
inline constexpr uint64_t kMaxPixels = uint64_t{1} << 28;
// The largest file a reader takes, unless its format holds less: kMaxPixels at the widest
// samples any reader takes (four 32-bit channels, 16 bytes a pixel), also what the 32-bit
// offsets of BMP, ICO, classic TIFF, RIFF and metafiles reach. A picture file is read
// whole into memory, so a larger one is refused rather than read.
inline constexpr uint64_t kLargestPictureFile = uint64_t{1} << 32;
// A picture up to this size (in the units a reader's expansion bound counts) is always
// allowed, whatever the file holds.
inline constexpr uint64_t kCompressedAllowance = uint64_t{1} << 16;

// How much one byte of compressed data can give at best, for each kind of compression.
// Every reader checks the size its file claims against these bounds before it allocates
// the picture. Each bound is the format's true best case (or far above what any encoder
// reaches), so no well-formed file is refused; a header that claims more than its data
// can hold is lying.
//
// Run-length and LZW streams: at most a few thousand pixels (or bytes) per byte; LZW
// peaks near 2730, when every 12-bit code stands for the longest string.
inline constexpr uint64_t kMaxPixelsPerCompressedByte = 4096;
// Deflate (zlib): at most 1032 bytes out per byte in (a 258-byte match in two bits).
inline constexpr uint64_t kMaxDeflateBytesPerByte = 1032;
// PackBits: two bytes give at most 128.
inline constexpr uint64_t kMaxPackBitsBytesPerByte = 64;
// Huffman-coded JPEG: every scan that carries DC values spends at least one bit per 8 x 8
// block of the full-resolution component, so one byte covers at most eight blocks (512
// pixels). Real flat pictures take two bits per block (256 pixels per byte); progressive
// files only save on the AC scans, whose end-of-band runs make them nearly free.
inline constexpr uint64_t kMaxJpegPixelsPerByte = 512;
// Arithmetic-coded JPEG has no such floor in theory; it is held to the run-length bound,
// eight times the Huffman one, which no picture with content comes near.
inline constexpr uint64_t kMaxArithmeticJpegPixelsPerByte = kMaxPixelsPerCompressedByte;
// LZMA, Zstandard and other TIFF codecs: a run of equal bytes costs a few bytes per block
// of 128 KiB in Zstandard's best case; LZMA's stays below that.
inline constexpr uint64_t kMaxModernBytesPerByte = uint64_t{1} << 15;
// WebP, HEIF and JPEG XL spend bits per block, packet or run rather than per pixel, and
// their adaptive coders make a flat area nearly free, so they have no floor per pixel.
// The bound comes from flat pictures as their usual encoders write them: 8000 x 8000
// takes 2506 bytes as lossless WebP and 7964 as lossy JPEG XL; 4000 x 4000 takes 676 as
// lossless JPEG XL (23700 pixels per byte), 3949 as HEIC and 28508 as lossy WebP. A
// picture with content needs a hundred times more data than the bound. (JPEG 2000 codes
// a flat picture of any size in a few hundred bytes; its reader checks the code stream's
// structure instead.)
inline constexpr uint64_t kMaxBlockCodedPixelsPerByte = uint64_t{1} << 16;
// AV1 (AVIF) codes a flat superblock in a bit or less: 8000 x 8000 takes 983 bytes as our
// own AVIF (65100 pixels per byte) and 1310 as libavif's. Four times that leaves room for
// any encoder; kMaxPixels still bounds what a file can claim.
inline constexpr uint64_t kMaxAv1PixelsPerByte = uint64_t{1} << 18;
// Camera raws: no raw codec keeps a sensor's data below half a bit a pixel (lossy DNGs
// come nearest, at one or two), so a raw whose data gives more pixels a byte is cut.
inline constexpr uint64_t kMaxRawPixelsPerByte = 16;

// Empties the picture, keeps `reason` as its last error (a damaged file, unless `code`
// says otherwise) and answers false.
bool DecodeFailure(CxImage& image, const std::string& reason);
bool DecodeFailure(CxImage& image, ImageError code, const std::string& reason);
// "<format>: file is truncated".
bool Truncated(CxImage& image, const char* format);

// Both sides above zero and at most kMaxPixels in all; otherwise false with a reason.
// Decoders check this before anything that depends on the size.
bool CheckPictureSize(CxImage& image, const char* format, uint64_t width, uint64_t height);

// CheckPictureSize for `frames` frames of width x height together, before any is
// decoded: a file that claims more frames than can be held is refused at once.
bool CheckFramesSize(CxImage& image, const char* format, uint64_t width, uint64_t height, uint64_t frames);

// Creates the decoded picture after checking its size (CheckPictureSize), with the
// defaults a file may override: 96 dpi, no transparency. Readers that write every pixel
// pass Rows::kFilledByCaller (CxImage::Create).
bool CreateDecodedPicture(CxImage& image, const char* format, uint64_t width, uint64_t height, uint32_t bpp,
                          uint32_t type, CxImage::Rows rows = CxImage::Rows::kZeroed);

// True when `decoded` units (pixels or bytes) can come out of `streamBytes` of data that
// gives at most `maxPerByte` units per byte; up to kCompressedAllowance always can.
bool PlausibleExpansion(uint64_t decoded, uint64_t streamBytes, uint64_t maxPerByte);
// The same rule for run-length and LZW streams, counted in pixels.
bool PlausibleCompressed(uint64_t pixels, uint64_t streamBytes);

// CheckPictureSize, then the file's data must plausibly hold the picture
// (PlausibleExpansion); otherwise false with "<format>: picture size W x H does not fit
// the file's N bytes of data". Library-backed readers call this with the header's claim
// before the library or we allocate anything for the picture.
bool CheckClaimedSize(CxImage& image, const char* format, uint64_t width, uint64_t height, uint64_t decoded,
                      uint64_t streamBytes, uint64_t maxPerByte);

// Encoders: false with the text of ImageError::NoPicture for an empty picture.
bool RequirePicture(const CxImage& image, std::string& error);

}  // namespace codecs
