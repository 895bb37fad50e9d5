// Animated PNG: the frames that acTL, fcTL and fdAT chunks add to a PNG file, which
// libpng does not read. Each frame's data is handed to the PNG reader as a file of its
// own (the file's header chunks with the frame's size), and the frame is composed on the
// canvas by its place, blend and disposal.
#include "imaging/formats/png/PngAnimation.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/common/RgbRows.h"
#include "imaging/formats/png/PngChunks.h"
#include "imaging/picture/ByteOrder.h"

namespace codecs {
namespace {

constexpr size_t kSignatureLength = 8;
constexpr size_t kFrameControlLength = 26;
constexpr uint8_t kDisposeToBackground = 1;
constexpr uint8_t kDisposeToPrevious = 2;
constexpr uint8_t kBlendOver = 1;
constexpr uint32_t kPixelBytes = 4;

struct FrameControl {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t delay = 0;  // milliseconds
  uint8_t dispose = 0;
  uint8_t blend = 0;
};

struct AnimationFrame {
  FrameControl control;
  std::vector<uint8_t> data;  // the frame's deflated rows
};

struct Animation {
  std::vector<uint8_t> header;  // IHDR's data
  std::vector<PngChunk> headerChunks;  // what precedes the image data, the palette among them
  std::vector<AnimationFrame> frames;
  uint32_t plays = 0;
  bool animated = false;
  bool defaultImageIsFrame = false;  // the first frame is the image that libpng reads
};

FrameControl ReadFrameControl(const uint8_t* data) {
  FrameControl control;
  control.width = imaging::LoadBe32(data + 4);
  control.height = imaging::LoadBe32(data + 8);
  control.left = imaging::LoadBe32(data + 12);
  control.top = imaging::LoadBe32(data + 16);
  const uint32_t numerator = imaging::LoadBe16(data + 20);
  const uint32_t denominator = imaging::LoadBe16(data + 22);
  control.delay = numerator * 1000 / (denominator == 0 ? 100 : denominator);
  control.dispose = data[24];
  control.blend = data[25];
  return control;
}

bool IsType(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// The chunks of the file as an animation; false when one is cut short.
bool ReadAnimation(FileBytes file, Animation& animation) {
  bool imageData = false;
  for (size_t at = kSignatureLength; at + 12 <= file.size();) {
    const uint32_t length = imaging::LoadBe32(file.data() + at);
    if (length > file.size() - at - 12) return false;
    const uint8_t* type = file.data() + at + 4;
    const uint8_t* data = file.data() + at + 8;
    at += 12 + size_t{length};
    if (IsType(type, "IEND")) break;
    if (IsType(type, "IHDR")) {
      animation.header.assign(data, data + length);
    } else if (IsType(type, "acTL")) {
      if (length >= 8) animation.plays = imaging::LoadBe32(data + 4);
      animation.animated = !imageData;
    } else if (IsType(type, "fcTL")) {
      if (length < kFrameControlLength) return false;
      animation.frames.push_back({ReadFrameControl(data), {}});
      if (!imageData) animation.defaultImageIsFrame = true;
    } else if (IsType(type, "IDAT")) {
      imageData = true;
      if (animation.defaultImageIsFrame && animation.frames.size() == 1) {
        animation.frames[0].data.insert(animation.frames[0].data.end(), data, data + length);
      }
    } else if (IsType(type, "fdAT")) {
      if (length < 4) return false;
      if (!animation.frames.empty()) animation.frames.back().data.insert(animation.frames.back().data.end(), data + 4, data + length);
    } else if (!imageData) {
      PngChunk chunk{{}, std::vector<uint8_t>(data, data + length)};
      std::memcpy(chunk.type.data(), type, 4);
      animation.headerChunks.push_back(std::move(chunk));
    }
  }
  return true;
}

// The frame's data as a PNG file of its own size.
std::vector<uint8_t> FrameFile(const Animation& animation, const AnimationFrame& frame) {
  std::vector<uint8_t> file;
  AppendPngSignature(file);
  PngChunk header{{'I', 'H', 'D', 'R'}, animation.header};
  imaging::StoreBe32(header.data.data(), frame.control.width);
  imaging::StoreBe32(header.data.data() + 4, frame.control.height);
  AppendPngChunk(file, header);
  for (const PngChunk& chunk : animation.headerChunks) AppendPngChunk(file, chunk);
  AppendPngChunk(file, PngChunk{{'I', 'D', 'A', 'T'}, frame.data});
  AppendPngChunk(file, PngChunk{{'I', 'E', 'N', 'D'}, {}});
  return file;
}

class Composer {
 public:
  Composer(uint32_t width, uint32_t height)
      : width_(width), height_(height), canvas_(size_t{width} * height * kPixelBytes, 0) {}

  // Draws the frame's pixels, red, green, blue, alpha from its top row.
  void Draw(const FrameControl& control, const std::vector<uint8_t>& rgba) {
    if (control.dispose == kDisposeToPrevious) saved_ = canvas_;
    for (uint32_t row = 0; row < control.height; ++row) {
      uint8_t* target = Pixel(control.left, control.top + row);
      const uint8_t* source = rgba.data() + size_t{row} * control.width * kPixelBytes;
      for (uint32_t x = 0; x < control.width; ++x, target += kPixelBytes, source += kPixelBytes) {
        if (control.blend == kBlendOver) {
          Over(source, target);
        } else {
          std::memcpy(target, source, kPixelBytes);
        }
      }
    }
  }

  // What the frame leaves for the next; `first` treats disposal to the previous state as
  // to the background, there being none before.
  void Dispose(const FrameControl& control, bool first) {
    if (control.dispose == kDisposeToPrevious && !first) {
      canvas_ = saved_;
    } else if (control.dispose == kDisposeToBackground || control.dispose == kDisposeToPrevious) {
      for (uint32_t row = 0; row < control.height; ++row) {
        std::memset(Pixel(control.left, control.top + row), 0, size_t{control.width} * kPixelBytes);
      }
    }
  }

  const std::vector<uint8_t>& Canvas() const { return canvas_; }

 private:
  uint8_t* Pixel(uint32_t x, uint32_t y) { return canvas_.data() + (size_t{y} * width_ + x) * kPixelBytes; }

  // Source over destination, neither premultiplied.
  static void Over(const uint8_t* source, uint8_t* target) {
    const uint32_t alpha = source[3];
    if (alpha == 255 || target[3] == 0) {
      std::memcpy(target, source, kPixelBytes);
      return;
    }
    if (alpha == 0) return;
    const uint32_t under = target[3] * (255 - alpha) / 255;
    const uint32_t total = alpha + under;
    for (int c = 0; c < 3; ++c) target[c] = static_cast<uint8_t>((source[c] * alpha + target[c] * under) / total);
    target[3] = static_cast<uint8_t>(total);
  }

  uint32_t width_;
  uint32_t height_;
  std::vector<uint8_t> canvas_;
  std::vector<uint8_t> saved_;
};

bool HasTransparentPixel(const std::vector<uint8_t>& rgba) {
  for (size_t i = 3; i < rgba.size(); i += kPixelBytes) {
    if (rgba[i] != 255) return true;
  }
  return false;
}

}  // namespace

bool ReadPngAnimation(FileBytes file, CxImage& image) {
  Animation animation;
  if (!ReadAnimation(file, animation)) return DecodeFailure(image, "PNG file is truncated");
  if (!animation.animated || animation.frames.empty() || animation.header.size() < 8) return true;
  const uint32_t width = image.GetWidth();
  const uint32_t height = image.GetHeight();
  // Every frame the file holds is counted against the limits before any is decoded.
  if (!CheckFramesSize(image, "PNG", width, height, animation.frames.size())) return false;
  for (const AnimationFrame& frame : animation.frames) {
    const FrameControl& c = frame.control;
    if (c.width == 0 || c.height == 0 || c.left > width || c.width > width - c.left || c.top > height ||
        c.height > height - c.top) {
      return DecodeFailure(image, "PNG: an animation frame lies outside the picture");
    }
  }
  Composer composer(width, height);
  for (size_t i = 0; i < animation.frames.size(); ++i) {
    const AnimationFrame& frame = animation.frames[i];
    CxImage decoded;
    const bool isDefault = i == 0 && animation.defaultImageIsFrame;
    if (!isDefault && !DecodePng(FrameFile(animation, frame), decoded)) {
      return DecodeFailure(image, std::string("PNG: animation frame ") + std::to_string(i + 1) + ": " +
                                      decoded.GetLastError());
    }
    composer.Draw(frame.control, RowsFromTop(isDefault ? image : decoded, PixelLayout::kRgba));
    // The image libpng read is the first frame as it is, whether or not the animation
    // shows it; when it does not, the animation's frames follow it.
    if (isDefault) {
      image.SetFrameDelay(frame.control.delay);
    } else {
      CxImage shown;
      const std::vector<uint8_t>& canvas = composer.Canvas();
      if (!PictureFromRgbRows(shown, "PNG", kImagePng, canvas.data(), size_t{width} * kPixelBytes, width, height,
                              kPixelBytes, HasTransparentPixel(canvas))) {
        return DecodeFailure(image, shown.GetLastError());
      }
      shown.SetFrameDelay(frame.control.delay);
      image.AddFrame(std::move(shown));
    }
    composer.Dispose(frame.control, i == 0);
  }
  image.SetLoopCount(animation.plays);
  return true;
}

}  // namespace codecs
