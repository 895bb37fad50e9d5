/*
 * Cuts a JPEG stream into segments and rebuilds it with other metadata, leaving the coded picture
 * untouched. JpegWithMetadata draws segments from Next until nothing comes back, copies or
 * replaces each, and then asks Ended whether the walk reached the end of image or stopped at a
 * break. The segments are views into the caller's file bytes, which must outlive them.
 */
#include "imaging/formats/jpeg/JpegSegments.h"

#include <array>
#include <cstring>

#include "imaging/formats/jpeg/JpegMetadata.h"

namespace codecs {
namespace {

constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kComment = 0xFE;
constexpr uint8_t kTemporary = 0x01;
constexpr size_t kMarkerBytes = 2;

bool IsRestart(uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }
bool IsApplication(uint8_t marker) { return marker >= 0xE0 && marker <= 0xEF; }

// The length written counts its own two bytes: 300 bytes of data give 302, stored as 01 2E.
// MetadataSegmentData's limit of 65533 keeps the sum within 16 bits.
void AppendSegment(std::vector<uint8_t>& out, uint8_t marker, const std::vector<uint8_t>& data) {
  if (data.empty()) return;
  const size_t length = data.size() + 2;
  out.insert(out.end(), {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)});
  out.insert(out.end(), data.begin(), data.end());
}

}  // namespace

// The flag stays set, so later calls to Next return nothing too and Ended remains false.
std::optional<JpegSegment> JpegSegmentReader::Broken() {
  broken_ = true;
  return std::nullopt;
}

size_t JpegSegmentReader::EndOfScanData(size_t position) const {
  while (position < file_.size()) {
    const void* found = std::memchr(file_.data() + position, 0xFF, file_.size() - position);
    if (found == nullptr) return 0;
    position = static_cast<size_t>(static_cast<const uint8_t*>(found) - file_.data());
    if (position + 1 >= file_.size()) return 0;
    const uint8_t next = file_[position + 1];
    if (next != 0x00 && !IsRestart(next)) return position;  // a marker, or fill bytes before one
    // Steps over a stuffed FF 00 or a restart marker, both part of the scan. In FF 00 12 FF D0 34
    // FF D9 the search passes offsets 0 and 3 and stops at 6.
    position += kMarkerBytes;
  }
  return 0;
}

std::optional<JpegSegment> JpegSegmentReader::Next() {
  if (ended_ || broken_) return std::nullopt;
  // Position 0 means nothing has been read yet; every later position is at least 2.
  if (position_ == 0) {
    if (file_.size() < kMarkerBytes || file_[0] != 0xFF || file_[1] != kStartOfImage) return Broken();
    position_ = kMarkerBytes;
    return JpegSegment{kStartOfImage, file_.first(kMarkerBytes), {}};
  }
  if (position_ >= file_.size() || file_[position_] != 0xFF) return Broken();
  while (position_ + 1 < file_.size() && file_[position_ + 1] == 0xFF) ++position_;  // fill bytes
  if (position_ + 1 >= file_.size()) return Broken();
  const size_t start = position_;
  const uint8_t marker = file_[start + 1];
  position_ += kMarkerBytes;
  if (marker == 0x00 || marker == kStartOfImage) return Broken();
  if (marker == kJpegEndOfImage || marker == kTemporary || IsRestart(marker)) {
    // The end of image is still handed out, so that the caller can copy it; the next call returns
    // nothing.
    ended_ = marker == kJpegEndOfImage;
    return JpegSegment{marker, file_.subspan(start, kMarkerBytes), {}};
  }
  if (position_ + 2 > file_.size()) return Broken();
  const size_t length = size_t{file_[position_]} << 8 | file_[position_ + 1];
  // A length below 2 would make the subtraction below wrap round.
  if (length < 2 || position_ + length > file_.size()) return Broken();
  const std::span<const uint8_t> data = file_.subspan(position_ + 2, length - 2);
  position_ += length;
  if (marker == kJpegStartOfScan) {
    // Stops at the marker after the scan, so a progressive file yields one segment per scan, with
    // any tables between them read as ordinary segments.
    position_ = EndOfScanData(position_);
    if (position_ == 0) return Broken();
  }
  return JpegSegment{marker, file_.subspan(start, position_ - start), data};
}

std::optional<std::vector<uint8_t>> JpegWithMetadata(std::span<const uint8_t> file, const PictureMetadata& metadata) {
  std::vector<uint8_t> out;
  out.reserve(file.size());
  std::array<bool, 3> placed{};  // EXIF, XMP, Photoshop
  JpegSegmentReader segments(file);
  while (const std::optional<JpegSegment> segment = segments.Next()) {
    if (segment->marker == kComment) continue;
    if (!IsApplication(segment->marker)) {
      out.insert(out.end(), segment->bytes.begin(), segment->bytes.end());
      continue;
    }
    const JpegAppSegment kind = KindOfAppSegment(segment->marker, segment->data);
    switch (kind) {
      case JpegAppSegment::kJfif:
      case JpegAppSegment::kIccProfile:
      case JpegAppSegment::kAdobe:
        out.insert(out.end(), segment->bytes.begin(), segment->bytes.end());
        break;
      case JpegAppSegment::kExif:
      case JpegAppSegment::kXmp:
      case JpegAppSegment::kPhotoshop: {
        bool& done = placed[kind == JpegAppSegment::kExif ? 0 : kind == JpegAppSegment::kXmp ? 1 : 2];
        if (!done) AppendSegment(out, segment->marker, MetadataSegmentData(kind, metadata));
        // Set even when the new block was empty, so later segments of this kind are dropped either
        // way.
        done = true;
        break;
      }
      case JpegAppSegment::kOther:
        break;
    }
  }
  if (!segments.Ended()) return std::nullopt;
  return out;
}

}  // namespace codecs
