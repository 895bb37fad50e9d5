#pragma once
// The in-memory picture: 1, 4, 8 or 24 bits per pixel, bottom-up rows padded to four
// bytes, an optional palette and alpha plane. Pixels and palette live in one block laid
// out as a Windows device-independent bitmap (40-byte header, palette, rows), which
// GetDIB hands out as it is.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "imaging/picture/ImageError.h"
#include "imaging/picture/ImageTypes.h"
#include "imaging/picture/NearestColour.h"
#include "imaging/picture/NoFillAllocator.h"
#include "imaging/metadata/PictureMetadata.h"
#include "imaging/formats/LoadOptions.h"
#include "imaging/formats/SaveOptions.h"

class CxImage {
 public:
  explicit CxImage(uint32_t type = kImageNone);
  CxImage(const CxImage&) = default;
  CxImage& operator=(const CxImage&) = default;
  CxImage(CxImage&&) noexcept = default;
  CxImage& operator=(CxImage&&) noexcept = default;
  ~CxImage() = default;

  // --- Creation and lifetime ---------------------------------------------------------

  // A new blank picture. Bits are rounded up to 1, 4, 8 or 24; the palette starts all
  // zero; any alpha plane is dropped. Width or height 0, or a size that cannot be held
  // (the whole block must stay below 4 GiB, as its 32-bit header sizes require), fails
  // with a last error and leaves the picture empty.
  // How Create leaves the pixel rows: all zero, or for a reader that writes every pixel
  // of every row itself, with only the bytes after each row's last whole pixel zeroed
  // (the padding, which reaches files, stays the same every time). Large pictures then
  // skip a pass over memory that the reader's own pass overwrites.
  enum class Rows { kZeroed, kFilledByCaller };
  bool Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t type = kImageNone, Rows rows = Rows::kZeroed);
  void Destroy();  // frees pixels, palette and alpha plane
  bool IsValid() const { return !dib_.empty(); }

  // Takes the pixels, palette and alpha plane of `source` (which is left empty), keeping
  // this picture's type, resolution, transparency and flags. Operations
  // that build a new picture finish with this.
  void Transfer(CxImage& source);

  // --- Fields --------------------------------------------------------------------------

  uint32_t GetWidth() const { return width_; }
  uint32_t GetHeight() const { return height_; }
  uint16_t GetBpp() const { return bpp_; }
  uint32_t GetType() const { return type_; }
  void SetType(uint32_t type) { type_ = type; }
  // The size of the picture in its file, which a reader that decoded it at a reduced
  // scale records (LoadOptions); otherwise the picture's own size. A recorded size
  // changes places with width and height when the picture is turned; resampling and
  // cropping keep it, so a reduced picture is resized before anything crops it.
  uint32_t GetFileWidth() const { return fileWidth_ != 0 ? fileWidth_ : width_; }
  uint32_t GetFileHeight() const { return fileHeight_ != 0 ? fileHeight_ : height_; }
  void SetFileSize(uint32_t width, uint32_t height) {
    fileWidth_ = width;
    fileHeight_ = height;
  }
  // Bytes per row including padding: ((width * bpp + 31) / 32) * 4.
  uint32_t GetEffWidth() const { return effWidth_; }

  int32_t GetXDPI() const { return xDpi_; }
  int32_t GetYDPI() const { return yDpi_; }
  void SetXDPI(int32_t dpi);  // also updates the DIB header's pixels per metre
  void SetYDPI(int32_t dpi);

  // The colour profile (ICC) the source file carried, written into outputs that can hold
  // one; empty when there is none. Pixels are never converted through it.
  const std::vector<uint8_t>& GetIccProfile() const { return iccProfile_; }
  void SetIccProfile(std::vector<uint8_t> profile) { iccProfile_ = std::move(profile); }

  // The EXIF, XMP and IPTC blocks the source file carried, written into outputs that can
  // hold them as the save options allow.
  const PictureMetadata& GetMetadata() const { return metadata_; }
  void SetMetadata(PictureMetadata metadata) { metadata_ = std::move(metadata); }

  // How the source file's stored rows relate to the upright picture (1-8, 1 upright;
  // imaging/operations/Orientation.h). A reader sets the orientation its container
  // states (TIFF's own tag, JPEG XL's header; 1 for HEIF, whose turns libheif applies)
  // and leaves 0 when it states none; Load then takes the EXIF block's. Load turns the picture upright by it and keeps it here, so
  // later steps see upright pixels and can still tell how the source lay.
  uint8_t GetStatedOrientation() const { return statedOrientation_; }
  // How the reader got the pixels, where a format has several ways (a camera raw's
  // "embedded preview" or "developed"); empty otherwise.
  const std::string& GetDecodeNote() const { return decodeNote_; }
  void SetDecodeNote(std::string note) { decodeNote_ = std::move(note); }
  void SetStatedOrientation(uint8_t orientation) { statedOrientation_ = orientation; }

  int32_t GetTransIndex() const { return transIndex_; }
  void SetTransIndex(int32_t index) { transIndex_ = index; }
  RgbQuad GetTransColor() const { return transColor_; }
  void SetTransColor(RgbQuad colour) { transColor_ = colour; }

  // The last failure: its code, and its text (the code's own unless `text` says more;
  // kept to 255 characters).
  const char* GetLastError() const { return lastError_.c_str(); }
  ImageError GetLastErrorCode() const { return lastErrorCode_; }
  void SetLastError(ImageError code, const std::string& text = {});

  // --- Pixel rows ----------------------------------------------------------------------

  // Start of row `row` (0 = bottom line); nullptr when the picture is empty.
  uint8_t* GetBits(uint32_t row = 0);
  const uint8_t* GetBits(uint32_t row = 0) const;

  // The whole DIB block (header, palette, rows) and its size in bytes.
  const uint8_t* GetDIB() const { return dib_.empty() ? nullptr : dib_.data(); }
  uint32_t GetSize() const { return static_cast<uint32_t>(dib_.size()); }

  // --- Palette -------------------------------------------------------------------------

  uint32_t GetNumColors() const { return numColors_; }  // 2, 16, 256, or 0 for 24 bits
  uint32_t GetClrImportant() const;                     // 0 means all
  void SetClrImportant(uint32_t count);                  // forgets the remembered nearest colour
  // nullptr for 24 bits. The writable form forgets the remembered nearest colour, since
  // the caller may change entries through it.
  RgbQuad* GetPalette();
  const RgbQuad* GetPalette() const;
  RgbQuad GetPaletteColor(uint8_t index) const;
  // Each change of the palette forgets the remembered nearest colour.
  void SetPaletteColor(uint8_t index, RgbQuad colour);
  void SetPalette(const RgbQuad* colours, uint32_t count);  // copies min(count, GetNumColors())
  void SetGrayPalette();  // evenly spaced grey levels from 0 to 255 over the entries
  bool IsGrayScale() const;  // palette picture whose entry i is (i, i, i) for every entry

  // Index of the palette entry nearest to `colour`: the first colours-important entries
  // (all when 0), squared distance over blue, green, red, strict improvement only, stop
  // at distance 0; the last colour asked is remembered.
  uint8_t GetNearestIndex(RgbQuad colour);

  // --- Pixels (x from the left, y from the bottom row) ---------------------------------

  bool IsInside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // Outside the picture: the transparent index, or the first byte of the rows if none.
  // 24-bit pictures have no indices and give 0.
  uint8_t GetPixelIndex(int64_t x, int64_t y) const;
  void SetPixelIndex(int64_t x, int64_t y, uint8_t index);  // ignored outside
  // Palette pictures give their palette entry (reserved byte included); 24 bits give
  // blue, green, red with reserved = the alpha value when there is an alpha plane, else 0.
  // Outside the picture: palette pictures give the entry of GetPixelIndex, 24 bits zero.
  RgbQuad GetPixelColor(int64_t x, int64_t y) const;
  // Ignored outside. Palette pictures store the nearest entry; `setAlpha` also writes
  // the reserved byte into the alpha plane.
  void SetPixelColor(int64_t x, int64_t y, RgbQuad colour, bool setAlpha = false);

  // --- Alpha plane (bottom-up rows of exactly width bytes, 255 opaque) ------------------

  bool AlphaIsValid() const { return !alpha_.empty(); }
  bool AlphaCreate();  // filled opaque (an existing plane is kept); false when empty or too large
  void AlphaDelete() { alpha_.clear(); alpha_.shrink_to_fit(); }
  // nullptr without an alpha plane or outside the picture.
  uint8_t* AlphaGetPointer(uint32_t x = 0, uint32_t y = 0);
  const uint8_t* AlphaGetPointer(uint32_t x = 0, uint32_t y = 0) const;
  uint8_t AlphaGetMax() const { return alphaMax_; }

  bool AlphaPaletteIsEnabled() const { return alphaPaletteEnabled_; }
  void AlphaPaletteEnable(bool enable = true) { alphaPaletteEnabled_ = enable; }
  bool AlphaPaletteIsValid() const;

  // --- Operations (Resample.cpp, GrayScale.cpp, HistogramNormalize.cpp, Effects.cpp,
  // Dither.cpp, ColourDepth.cpp) ----------------------------------------------------------
  // Refusals for a bad argument leave the picture unchanged and set no last error.

  bool Resample(int32_t newWidth, int32_t newHeight, int mode = 0, CxImage* destination = nullptr);
  bool GrayScale();
  bool HistogramNormalize();
  bool Negative();
  bool Mirror();
  bool Flip();
  bool Dither(int method = 2);  // method 2, Burkes error diffusion, is the only one
  bool IncreaseBpp(uint32_t bpp);
  // Each pixel takes the nearest entry of the new palette; `errorDiffusion` is not
  // offered and ignored. Without a palette: black and white for 1 bit, a fixed standard
  // palette for 4 and 8 bits.
  bool DecreaseBpp(uint32_t bpp, bool errorDiffusion, const RgbQuad* palette = nullptr, uint32_t clrImportant = 0);

  // --- Frames and pages -----------------------------------------------------------------
  // A picture read from a file is a sequence of frames: the frames of an animation, each
  // composed on the whole canvas as it shows, or the pages of a document. This picture is
  // the first frame and holds the others, each a picture of its own; a still picture is a
  // sequence of one. Operations change only the frame they are called on.

  uint32_t GetFrameCount() const { return 1 + static_cast<uint32_t>(furtherFrames_.size()); }
  // Frame 0 is this picture; the index must be below GetFrameCount().
  CxImage& GetFrame(uint32_t index) { return index == 0 ? *this : furtherFrames_[index - 1]; }
  const CxImage& GetFrame(uint32_t index) const { return index == 0 ? *this : furtherFrames_[index - 1]; }
  // Appends a frame after the last one (any frames it holds itself are dropped).
  void AddFrame(CxImage frame);
  // Hands over the frames after the first; this picture stays a still one.
  std::vector<CxImage> TakeFurtherFrames() { return std::exchange(furtherFrames_, {}); }
  // How long the frame shows before the next, in milliseconds; 0 for stills and pages.
  uint32_t GetFrameDelay() const { return frameDelay_; }
  void SetFrameDelay(uint32_t milliseconds) { frameDelay_ = milliseconds; }
  // How many times an animation plays, 0 for ever; held by the first frame.
  uint32_t GetLoopCount() const { return loopCount_; }
  void SetLoopCount(uint32_t count) { loopCount_ = count; }

  // --- Files (ImageLoad.cpp, ImageSave.cpp) --------------------------------------------

  // Reads a picture; type 0 finds the format from the content.
  // `options` say what the caller will do with the picture, so that a reader may do less.
  bool Load(const std::wstring& path, uint32_t type = kImageNone, const LoadOptions& options = {});
  // Load from the bytes of a whole file already read.
  bool Decode(std::span<const uint8_t> file, uint32_t type = kImageNone, const LoadOptions& options = {});
  // Whether the last Load or Decode found a reader that took the file for its own: true for every
  // picture loaded and for a file of a known format that could not be decoded (cut,
  // damaged, of an impossible size); false for a file no reader recognises or that
  // could not be opened.
  bool LoadRecognisedFormat() const { return recognisedFormat_; }
  // Writes the picture as `type`, complete or not at all: a failed save leaves no file
  // behind and an existing file unchanged. The colour profile and metadata go along as
  // far as the format holds them and `options` allow.
  bool Save(const std::wstring& path, uint32_t type, const SaveOptions& options = {});
  // The bytes Save would write, kept in memory: for choosing among several encodings
  // before one is written. False with a last error when the picture cannot be encoded.
  bool Encode(uint32_t type, const SaveOptions& options, std::vector<uint8_t>& bytes);

  static constexpr uint32_t kHeaderSize = 40;  // BITMAPINFOHEADER

 private:
  void ForgetNearest() {
    nearestValid_ = false;
    nearestSearch_.Invalidate();
  }
  uint32_t ReadHeader(uint32_t offset) const;
  void WriteHeader(uint32_t offset, uint32_t value);
  void WriteHeader16(uint32_t offset, uint16_t value);
  void WriteResolution();
  // Replaces pixels and palette by those of `result` (same size), keeping the alpha plane.
  void ReplaceKeepingAlpha(CxImage& result);

  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t fileWidth_ = 0;  // 0: the picture's own size
  uint32_t fileHeight_ = 0;
  uint16_t bpp_ = 0;
  uint32_t effWidth_ = 0;
  uint32_t numColors_ = 0;
  uint32_t type_ = kImageNone;
  int32_t xDpi_ = 96;
  int32_t yDpi_ = 96;
  uint8_t statedOrientation_ = 0;
  std::string decodeNote_;
  std::vector<uint8_t> iccProfile_;
  PictureMetadata metadata_;
  int32_t transIndex_ = -1;
  RgbQuad transColor_{};
  bool alphaPaletteEnabled_ = false;
  bool recognisedFormat_ = false;
  uint8_t alphaMax_ = 255;
  std::string lastError_;
  ImageError lastErrorCode_ = ImageError::None;
  std::vector<CxImage> furtherFrames_;
  uint32_t frameDelay_ = 0;
  uint32_t loopCount_ = 0;

  std::vector<uint8_t, imaging::NoFillAllocator<uint8_t>> dib_;  // header (40 bytes), palette, rows
  std::vector<uint8_t> alpha_;  // width * height bytes, or empty

  bool nearestValid_ = false;
  RgbQuad nearestColour_{};
  uint8_t nearestIndex_ = 0;
  imaging::NearestColour nearestSearch_;
};
