// CxImage::Load: reads the whole file and offers it to the readers in detection order.
#include <algorithm>
#include <iterator>
#include <new>
#include <string>

#include "imaging/CxImage.h"
#include "imaging/Orientation.h"
#include "imaging/codecs/Codecs.h"
#include "platform/Files.h"

namespace {

struct Reader {
  uint32_t type;
  bool (*decode)(codecs::FileBytes, CxImage&);
};

// Formats with a clear signature first; TGA, PCX and WBMP, whose signatures are weak,
// only after them; the JPEG 2000 family last.
constexpr Reader kReaders[] = {
    {kImageBmp, codecs::DecodeBmp},
    {kImageJpg, codecs::DecodeJpeg},
    {kImageIco, codecs::DecodeIco},
    {kImageGif, codecs::DecodeGif},
    {kImagePng, codecs::DecodePng},
    {kImageTif, codecs::DecodeTiff},
    {kImageTga, codecs::DecodeTga},
    {kImagePcx, codecs::DecodePcx},
    {kImageWbmp, codecs::DecodeWbmp},
    {kImageWmf, codecs::DecodeMetafile},
    {kImageJp2, codecs::DecodeJp2},
    {kImageJpc, codecs::DecodeJpc},
    {kImagePgx, codecs::DecodePgx},
    {kImagePnm, codecs::DecodePnm},
    {kImageRas, codecs::DecodeRas},
};

// One attempt on a fresh picture, so nothing of a failed attempt carries over.
bool TryReader(const Reader& reader, codecs::FileBytes file, CxImage& decoded) {
  decoded = CxImage();
  try {
    if (!reader.decode(file, decoded)) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  decoded.SetType(reader.type);
  return true;
}

}  // namespace

bool CxImage::Load(const std::wstring& path, uint32_t type) {
  Destroy();
  std::string contents;
  if (!platform::ReadWholeFile(path, contents)) {
    SetLastError("Can't open file");
    return false;
  }
  const codecs::FileBytes file(reinterpret_cast<const uint8_t*>(contents.data()), contents.size());
  const uint8_t quality = jpegQuality_;
  // A type of 1 to 15 tries its own reader first, then detection goes on without it.
  const Reader* first = std::find_if(std::begin(kReaders), std::end(kReaders),
                                     [type](const Reader& reader) { return reader.type == type; });
  CxImage decoded;
  bool found = first != std::end(kReaders) && TryReader(*first, file, decoded);
  for (const Reader* reader = std::begin(kReaders); !found && reader != std::end(kReaders); ++reader) {
    if (reader != first) found = TryReader(*reader, file, decoded);
  }
  if (!found) {
    SetLastError("Decode: Unknown or wrong format");
    return false;
  }
  // Everything after reading (naming included) sees the picture upright.
  if (!imaging::TurnUpright(decoded, decoded.GetExifOrientation())) {
    SetLastError("Not enough memory to turn the picture upright");
    return false;
  }
  decoded.SetExifOrientation(1);
  *this = std::move(decoded);
  jpegQuality_ = quality;
  return true;
}
