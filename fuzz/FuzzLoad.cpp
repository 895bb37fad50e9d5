// libFuzzer entry for the whole of Load: the input becomes a file, which every reader is
// offered in detection order. A failed load leaves the picture empty with a reason; a
// picture that loads has a size and a format.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzPictureSize.h"
#include "imaging/picture/CxImage.h"
#include "platform/Files.h"
#include "platform/Strings.h"

namespace {

const std::wstring& InputPath() {
  static const std::wstring path = platform::FromUtf8("/tmp/quenvar-fuzz-load-" + std::to_string(getpid()));
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzz::StatesTooLargeAPicture(data, size)) return 0;
  FILE* file = platform::OpenFile(InputPath(), "wb");
  if (file == nullptr) std::abort();
  if (std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();
  CxImage image;
  const bool loaded = image.Load(InputPath(), kImageNone);
  if (!loaded && (image.IsValid() || *image.GetLastError() == '\0')) std::abort();
  if (loaded && (!image.IsValid() || image.GetWidth() == 0 || image.GetHeight() == 0)) std::abort();
  return 0;
}
