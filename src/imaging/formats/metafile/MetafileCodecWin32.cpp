// WMF and EMF files drawn by the Windows metafile player on white into a 24-bit picture.
#include <windows.h>

#include <cstring>

#include "imaging/picture/ByteOrder.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/metafile/MetafileLayout.h"

namespace codecs {
namespace {

constexpr int kHundredthsOfMillimetrePerInch = 2540;
constexpr LONG kScreenDpi = 96;

int16_t Read16(FileBytes file, size_t offset) { return static_cast<int16_t>(imaging::LoadLe16(&file[offset])); }

// Releases the metafile handle whatever way the read ends.
struct EnhancedMetafile {
  HENHMETAFILE handle = nullptr;
  explicit EnhancedMetafile(HENHMETAFILE h) : handle(h) {}
  ~EnhancedMetafile() {
    if (handle != nullptr) DeleteEnhMetaFile(handle);
  }
  EnhancedMetafile(const EnhancedMetafile&) = delete;
  EnhancedMetafile& operator=(const EnhancedMetafile&) = delete;
};

// A placeable WMF gives its size in its own units per inch; the picture is drawn at the
// screen's 96 dpi. A plain WMF is given its drawn bounds.
HENHMETAFILE OpenWmf(FileBytes file, SIZE& size) {
  METAFILEPICT picture{};
  picture.mm = MM_ANISOTROPIC;
  FileBytes records = file;
  if (HasPlaceableHeader(file)) {
    const int32_t width = Read16(file, 10) - Read16(file, 6);
    const int32_t height = Read16(file, 12) - Read16(file, 8);
    const int32_t unitsPerInch = static_cast<uint16_t>(Read16(file, 14));
    if (width <= 0 || height <= 0 || unitsPerInch <= 0) return nullptr;
    size.cx = MulDiv(width, kScreenDpi, unitsPerInch);
    size.cy = MulDiv(height, kScreenDpi, unitsPerInch);
    picture.xExt = MulDiv(width, kHundredthsOfMillimetrePerInch, unitsPerInch);
    picture.yExt = MulDiv(height, kHundredthsOfMillimetrePerInch, unitsPerInch);
    records = file.subspan(kPlaceableHeaderSize);
  }
  if (!IsWindowsMetafile(records)) return nullptr;
  return SetWinMetaFileBits(static_cast<UINT>(records.size()), records.data(), nullptr,
                            picture.xExt > 0 ? &picture : nullptr);
}

SIZE BoundsOf(HENHMETAFILE metafile) {
  ENHMETAHEADER header{};
  if (GetEnhMetaFileHeader(metafile, sizeof header, &header) == 0) return SIZE{0, 0};
  // The frame (hundredths of a millimetre) converted to pixels at 96 dpi, else the bounds.
  const LONG frameWidth = header.rclFrame.right - header.rclFrame.left;
  const LONG frameHeight = header.rclFrame.bottom - header.rclFrame.top;
  if (frameWidth > 0 && frameHeight > 0) {
    return SIZE{MulDiv(frameWidth, kScreenDpi, kHundredthsOfMillimetrePerInch),
                MulDiv(frameHeight, kScreenDpi, kHundredthsOfMillimetrePerInch)};
  }
  return SIZE{header.rclBounds.right - header.rclBounds.left + 1, header.rclBounds.bottom - header.rclBounds.top + 1};
}

// Draws the metafile into a bottom-up 24-bit DIB section, whose rows have the picture's
// own layout, and copies them over.
bool Render(HENHMETAFILE metafile, SIZE size, CxImage& image) {
  if (size.cx <= 0 || size.cy <= 0) return DecodeFailure(image, "WMF/EMF: the metafile has no size");
  if (!CreateDecodedPicture(image, "WMF/EMF", static_cast<uint64_t>(size.cx), static_cast<uint64_t>(size.cy), 24,
                            kImageWmf)) {
    return false;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.cx;
  info.bmiHeader.biHeight = size.cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = dc != nullptr ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  bool drawn = false;
  if (bitmap != nullptr && bits != nullptr) {
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const RECT area{0, 0, size.cx, size.cy};
    PatBlt(dc, 0, 0, size.cx, size.cy, WHITENESS);
    drawn = PlayEnhMetaFile(dc, metafile, &area) != FALSE;
    GdiFlush();
    if (drawn) std::memcpy(image.GetBits(0), bits, size_t{image.GetEffWidth()} * image.GetHeight());
    SelectObject(dc, previous);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (dc != nullptr) DeleteDC(dc);
  if (!drawn) return DecodeFailure(image, "WMF/EMF: the metafile cannot be drawn");
  return true;
}

}  // namespace

bool DecodeMetafile(FileBytes file, CxImage& image) {
  SIZE size{0, 0};
  HENHMETAFILE handle = nullptr;
  if (IsEnhancedMetafile(file)) {
    handle = SetEnhMetaFileBits(static_cast<UINT>(file.size()), file.data());
  } else {
    handle = OpenWmf(file, size);
  }
  if (handle == nullptr) return DecodeFailure(image, "Not a WMF or EMF file");
  const EnhancedMetafile metafile(handle);
  if (size.cx == 0) size = BoundsOf(handle);
  return Render(handle, size, image);
}

}  // namespace codecs
