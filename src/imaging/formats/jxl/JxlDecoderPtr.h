#pragma once
// A libjxl decoder that is destroyed with its owner.
#include <jxl/decode.h>

#include <memory>

namespace codecs {

struct JxlDecoderDeleter {
  void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};
using JxlDecoderPtr = std::unique_ptr<JxlDecoder, JxlDecoderDeleter>;

}  // namespace codecs
