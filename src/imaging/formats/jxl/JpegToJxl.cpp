#include "imaging/formats/jxl/JpegToJxl.h"

#include <new>
#include <string_view>

#include "imaging/formats/Codecs.h"
#include "platform/Files.h"

bool RecompressJpegFileAsJxl(const std::wstring& jpegPath, const std::wstring& jxlPath, std::string& error) {
  std::string jpeg;
  if (!platform::ReadWholeFile(jpegPath, jpeg)) {
    error = "File not found";
    return false;
  }
  codecs::OutputBytes jxl;
  try {
    const codecs::FileBytes bytes(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size());
    if (!codecs::RecompressJpegAsJxl(bytes, jxl, error)) return false;
  } catch (const std::bad_alloc&) {
    error = "Out of memory";
    return false;
  }
  if (!platform::ReplaceFileContents(jxlPath, std::string_view(reinterpret_cast<const char*>(jxl.data()), jxl.size()))) {
    error = "Can't create file";
    return false;
  }
  return true;
}
