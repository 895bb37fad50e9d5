// The size of a JPEG XL file's picture, from the basic information libjxl reads from the
// start of its code stream. In a container, boxes of metadata may come first: past the
// head, a larger start of the file is read once.
#include <jxl/decode.h>

#include <algorithm>
#include <vector>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/jxl/JxlDecoderPtr.h"

namespace codecs {
namespace {

// How much of the file is read when the head does not hold the basic information.
constexpr uint64_t kLongerStart = uint64_t{1} << 20;

enum class Answer { kSize, kNeedsMore, kNone };

Answer BasicInfo(FileBytes start, bool wholeFile, uint32_t& width, uint32_t& height) {
  const JxlDecoderPtr decoder(JxlDecoderCreate(nullptr));
  if (decoder == nullptr || JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(decoder.get(), start.data(), start.size()) != JXL_DEC_SUCCESS) {
    return Answer::kNone;
  }
  if (wholeFile) JxlDecoderCloseInput(decoder.get());
  const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
  if (status == JXL_DEC_NEED_MORE_INPUT) return Answer::kNeedsMore;
  JxlBasicInfo info;
  if (status != JXL_DEC_BASIC_INFO || JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS ||
      info.xsize == 0 || info.ysize == 0) {
    return Answer::kNone;
  }
  width = info.xsize;
  height = info.ysize;
  return Answer::kSize;
}

}  // namespace

bool ProbeJxlSize(const FileHead& head, uint32_t& width, uint32_t& height) {
  const FileBytes bytes = head.Bytes();
  const Answer answer = BasicInfo(bytes, bytes.size() == head.FileSize(), width, height);
  if (answer != Answer::kNeedsMore || bytes.size() == head.FileSize()) return answer == Answer::kSize;
  std::vector<uint8_t> longer;
  const uint64_t length = std::min(head.FileSize(), kLongerStart);
  if (!head.Read(0, static_cast<size_t>(length), longer)) return false;
  return BasicInfo(longer, length == head.FileSize(), width, height) == Answer::kSize;
}

}  // namespace codecs
