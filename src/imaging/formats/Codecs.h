#pragma once
// One signature test, size probe, decoder and encoder per file format, all with the same
// shape; the format table (imaging/formats/ImageFormats.h) puts them together. Load
// tests the signatures on the file's head, reads the whole file into memory once a
// reader has claimed it and offers it to the decoders in detection order, each from the
// first byte; Save encodes into memory and writes the bytes out in one step.
//
// A decoder treats its input as hostile: it checks every size before using it, never
// reads past `file`, and fails with a reason (image.SetLastError) instead of crashing.
// On failure the picture is left empty.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "imaging/picture/CxImage.h"
#include "imaging/colour/IccProfile.h"
#include "imaging/formats/EncodeExtras.h"
#include "imaging/formats/FileHead.h"
#include "imaging/formats/jpeg/JpegHeader.h"

namespace codecs {

using FileBytes = std::span<const uint8_t>;
using OutputBytes = std::vector<uint8_t>;

// Signature tests: true when the file starts the way a file of the format must, which
// every file its decoder accepts does; they see the file's head and its size (a decoder's
// whole file gives both). Each decoder checks its own first.
bool IsBmpFile(const FileHead& head);
bool IsJpegFile(const FileHead& head);
bool IsIcoFile(const FileHead& head);
bool IsGifFile(const FileHead& head);
bool IsPngFile(const FileHead& head);
bool IsTiffFile(const FileHead& head);
bool IsTgaFile(const FileHead& head);  // TGA, PCX and WBMP have no real signature: a readable header
bool IsPcxFile(const FileHead& head);
bool IsWbmpFile(const FileHead& head);
bool IsMetafile(const FileHead& head);  // WMF (placeable or not) or EMF
bool IsJp2File(const FileHead& head);
bool IsJpcFile(const FileHead& head);
bool IsPgxFile(const FileHead& head);
bool IsPnmFile(const FileHead& head);
bool IsRasFile(const FileHead& head);
bool IsWebpFile(const FileHead& head);  // a RIFF file of form WEBP
bool IsHeifFile(const FileHead& head);  // a HEIF file libheif recognises that does not declare AV1
bool IsAvifFile(const FileHead& head);  // a HEIF file that declares AV1
bool IsJxlFile(const FileHead& head);   // a JPEG XL code stream or container
// A camera raw: a TIFF file a raw's tags mark, a raw's own header, or (tried last) a file
// LibRaw knows by its size. The TIFF reader leaves TIFF-structured raws to the raw reader.
bool IsRawFile(const FileHead& head);
bool IsTiffStructuredRaw(const FileHead& head);

// Size probes: the picture size the file's header states, without decoding anything;
// false when the header cannot be read. Most read the head alone; a probe may read the
// header where its format keeps it (a TIFF's directory often follows its strips).
bool ProbeBmpSize(const FileHead& head, uint32_t& width, uint32_t& height);
bool ProbeJpegSize(const FileHead& head, uint32_t& width, uint32_t& height);
bool ProbeGifSize(const FileHead& head, uint32_t& width, uint32_t& height);
bool ProbePngSize(const FileHead& head, uint32_t& width, uint32_t& height);
bool ProbeTiffSize(const FileHead& head, uint32_t& width, uint32_t& height);
bool ProbeJp2Size(const FileHead& head, uint32_t& width, uint32_t& height);
bool ProbeJpcSize(const FileHead& head, uint32_t& width, uint32_t& height);
bool ProbeWebpSize(const FileHead& head, uint32_t& width, uint32_t& height);
bool ProbeHeifSize(const FileHead& head, uint32_t& width, uint32_t& height);  // HEIF and AVIF
bool ProbeJxlSize(const FileHead& head, uint32_t& width, uint32_t& height);
bool ProbeTgaSize(const FileHead& head, uint32_t& width, uint32_t& height);
bool ProbePcxSize(const FileHead& head, uint32_t& width, uint32_t& height);
bool ProbeWbmpSize(const FileHead& head, uint32_t& width, uint32_t& height);
bool ProbePnmSize(const FileHead& head, uint32_t& width, uint32_t& height);
bool ProbeRasSize(const FileHead& head, uint32_t& width, uint32_t& height);
// Camera raws: the developed size, as LibRaw reads it from the head (and the file's size).
bool ProbeRawSize(const FileHead& head, uint32_t& width, uint32_t& height);
// The frames of an animation that a file's head shows for certain (or, for PNG, that its
// control chunk claims), and in `walked` how far into the head those frames reach (0
// for a claim); 1 for a still picture.
uint64_t ProbeGifFrames(const FileHead& head, size_t& walked);
uint64_t ProbeWebpFrames(const FileHead& head, size_t& walked);
uint64_t ProbePngFrames(const FileHead& head, size_t& walked);

bool DecodeBmp(FileBytes file, CxImage& image);
bool DecodeJpeg(FileBytes file, CxImage& image);
// At 1/2, 1/4 or 1/8 of the size where that covers what the options ask for.
bool DecodeJpegScaled(FileBytes file, const LoadOptions& options, CxImage& image);
bool DecodeIco(FileBytes file, CxImage& image);
bool DecodeGif(FileBytes file, CxImage& image);
bool DecodePng(FileBytes file, CxImage& image);
bool DecodeTiff(FileBytes file, CxImage& image);
// The same, reading only the first frame or page when the options' caller keeps no other.
bool DecodeGifWith(FileBytes file, const LoadOptions& options, CxImage& image);
bool DecodePngWith(FileBytes file, const LoadOptions& options, CxImage& image);
bool DecodeTiffWith(FileBytes file, const LoadOptions& options, CxImage& image);
bool DecodeTga(FileBytes file, CxImage& image);
bool DecodePcx(FileBytes file, CxImage& image);
bool DecodeWbmp(FileBytes file, CxImage& image);
bool DecodeMetafile(FileBytes file, CxImage& image);  // WMF/EMF; fails where there is no renderer
// The JPEG 2000 family, tried last and in this order: JP2 files, J2C/JPC code streams,
// PGX, PNM (PGM/PPM), Sun raster.
bool DecodeJp2(FileBytes file, CxImage& image);
bool DecodeJpc(FileBytes file, CxImage& image);
bool DecodePgx(FileBytes file, CxImage& image);
bool DecodePnm(FileBytes file, CxImage& image);
bool DecodeRas(FileBytes file, CxImage& image);
// Formats of today's cameras and the web, tried after all of the above.
bool DecodeWebp(FileBytes file, CxImage& image);  // every frame of an animation
bool DecodeWebpWith(FileBytes file, const LoadOptions& options, CxImage& image);
bool DecodeHeif(FileBytes file, CxImage& image);  // HEIF/HEIC: the primary image
bool DecodeAvif(FileBytes file, CxImage& image);  // AVIF: the primary image
bool DecodeJxl(FileBytes file, CxImage& image);   // JPEG XL: the first frame
// Camera raws: the embedded preview or the developed sensor data, as the options choose
// (without options: the preview when it is as large as the raw, else developed).
bool DecodeRaw(FileBytes file, CxImage& image);
bool DecodeRawWith(FileBytes file, const LoadOptions& options, CxImage& image);

// Encoders append the file's bytes to `out`; false with a reason in `error` when the
// picture cannot be written in this format. Writers that must renumber palette entries
// or add a temporary alpha plane do so on a copy: the picture itself never changes.
bool EncodeBmp(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
bool EncodeJpeg(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
bool EncodeIco(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
bool EncodeGif(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
bool EncodePng(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
bool EncodeTiff(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
bool EncodeTga(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
bool EncodePcx(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
bool EncodeWbmp(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
bool EncodeJp2(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
bool EncodeJpc(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
bool EncodePgx(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
bool EncodePnm(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
bool EncodeRas(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
// Lossless for pictures of 8 bits or fewer, lossy at the save quality for 24 bits.
bool EncodeWebp(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
// Lossy at the save quality, whatever the depth; alpha lossless.
bool EncodeAvif(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
// Lossless for pictures of 8 bits or fewer (and at quality 100), lossy at the save
// quality for 24 bits.
bool EncodeJxl(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error);
// What the writers that can hold a colour profile store for a picture, grey levels or
// colours: the profile written along has to describe it. Each of these writers lays its
// file out by the same answer. WebP and AVIF store colours (YUV or RGB) from every picture.
imaging::PixelKind JpegStoredPixels(const CxImage& image);  // grey for 8 bits (the grey ramp)
// Grey for 8-bit palettes of more than 16 entries in use, all of them grey, whose
// transparency a grey file can mark; colours for the others (a palette of RGB colours).
imaging::PixelKind PngStoredPixels(const CxImage& image);
imaging::PixelKind TiffStoredPixels(const CxImage& image);  // grey for 1 bit and for grey ramps
imaging::PixelKind JxlStoredPixels(const CxImage& image);   // grey for grey ramps up to 8 bits

// A JPEG stream recompressed from its DCT data into JPEG XL, keeping what it takes to
// give back the stream byte for byte, its metadata included; false when libjxl cannot
// take it. The JPEG XL file shows the picture in the header's orientation.
bool RecompressJpegAsJxl(FileBytes jpeg, const JpegHeader& header, OutputBytes& out, std::string& error);

// The largest side of AVIF files written: what libheif and libavif read by default.
inline constexpr uint32_t kAvifMaxSide = 32768;

}  // namespace codecs
