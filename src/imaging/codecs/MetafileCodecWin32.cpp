// WMF and EMF files drawn by the Windows metafile player on white into a 24-bit picture.
#include <windows.h>

#include <cstring>

#include "imaging/codecs/Codecs.h"
#include "imaging/codecs/DecodeLimits.h"

namespace codecs {
namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableHeaderSize = 22;
constexpr size_t kWmfHeaderSize = 18;
constexpr size_t kEmfSignatureOffset = 40;
constexpr size_t kMinEmfHeaderSize = 88;  // the oldest header form
constexpr int kHundredthsOfMillimetrePerInch = 2540;
constexpr LONG kScreenDpi = 96;

uint32_t Read32(FileBytes file, size_t offset) {
  return file[offset] | file[offset + 1] << 8 | file[offset + 2] << 16 | static_cast<uint32_t>(file[offset + 3]) << 24;
}

int16_t Read16(FileBytes file, size_t offset) { return static_cast<int16_t>(file[offset] | file[offset + 1] << 8); }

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

bool IsEmf(FileBytes file) {
  return file.size() >= kMinEmfHeaderSize && Read32(file, 0) == EMR_HEADER &&
         Read32(file, kEmfSignatureOffset) == ENHMETA_SIGNATURE;
}

// A Windows metafile: memory type 1 or disk type 2, header of 9 words, version 1 or 3.
bool IsWmf(FileBytes file) {
  if (file.size() < kWmfHeaderSize) return false;
  const int16_t type = Read16(file, 0);
  const int16_t headerWords = Read16(file, 2);
  const int16_t version = Read16(file, 4);
  return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

// A placeable WMF gives its size in its own units per inch; the picture is drawn at the
// screen's 96 dpi. A plain WMF is given its drawn bounds.
HENHMETAFILE OpenWmf(FileBytes file, SIZE& size) {
  METAFILEPICT picture{};
  picture.mm = MM_ANISOTROPIC;
  FileBytes records = file;
  if (file.size() >= kPlaceableHeaderSize + kWmfHeaderSize && Read32(file, 0) == kPlaceableKey) {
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
  if (!IsWmf(records)) return nullptr;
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
  if (IsEmf(file)) {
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
