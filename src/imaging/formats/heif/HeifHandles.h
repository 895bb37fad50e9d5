/*
 * Pairs each libheif object with the library call that gives it back, so an early return frees it.
 */
#pragma once
// Owning pointers for libheif's objects, shared by the HEIF/AVIF reader and the AVIF writer.
#include <libheif/heif.h>

#include <memory>

namespace codecs {

// After heif_context_read_from_memory_without_copy the file's bytes must outlive the context.
struct HeifContextDeleter {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
// unique_ptr skips its deleter for null, so DecodePrimaryImage can wrap the handle before checking
// the error.
struct HeifHandleDeleter {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct HeifImageDeleter {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct HeifEncoderDeleter {
  void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};

using HeifContextPtr = std::unique_ptr<heif_context, HeifContextDeleter>;
using HeifHandlePtr = std::unique_ptr<heif_image_handle, HeifHandleDeleter>;
using HeifImagePtr = std::unique_ptr<heif_image, HeifImageDeleter>;
using HeifEncoderPtr = std::unique_ptr<heif_encoder, HeifEncoderDeleter>;

}  // namespace codecs
