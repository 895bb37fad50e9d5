/*
 * Opens a raw with LibRaw and answers what the decoder and the size probe ask about it. A whole
 * file is handed over as a buffer; a head goes through HeadStream, which serves LibRaw's reads
 * from the head's bytes or fetches those further on. Sizes, orientation and the place of the raw
 * data come from what LibRaw parsed, so they mean something only after Open or OpenHead has
 * returned true. Errors met while decoding arrive through a callback and are counted.
 */
#include "imaging/formats/raw/RawFile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "imaging/formats/common/DecodeLimits.h"

namespace codecs {
namespace {

// Shared by all threads that open raws, hence atomic; relaxed order is enough because no other
// data depends on the count.
std::atomic<uint64_t> librawObjects{0};

}  // namespace

RawFile::RawFile() : raw_(std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE)) {
  librawObjects.fetch_add(1, std::memory_order_relaxed);
  // LibRaw keeps this address for its callback, so the object must stay where it is; the deleted
  // copy operations also rule out moves.
  raw_->set_dataerror_handler(&RawFile::CountDataError, this);
}

uint64_t LibRawObjectsMade() { return librawObjects.load(std::memory_order_relaxed); }

RawFile::~RawFile() = default;

void RawFile::CountDataError(void* self, const char*, int) { ++static_cast<RawFile*>(self)->dataErrors_; }

namespace {

// A file as its head gives it: the head's bytes, and further ones read where they lie
// (FileHead::Read), so that LibRaw sees the whole file and its size.
class HeadStream : public LibRaw_abstract_datastream {
 public:
  explicit HeadStream(const FileHead& head) : head_(head), size_(static_cast<INT64>(head.FileSize())) {}

  int valid() override { return 1; }
  // Counts like fread: whole items are returned, though a partial one is still copied and passed
  // over. With 10 bytes left, a request for 3 items of 4 bytes returns 2 and leaves the position
  // at the end.
  int read(void* into, size_t size, size_t count) override {
    if (size == 0 || count == 0) return 0;
    const size_t wanted = static_cast<size_t>(std::min<INT64>(static_cast<INT64>(size * count), size_ - position_));
    const size_t got = Copy(static_cast<uint8_t*>(into), wanted);
    return static_cast<int>(got / size);
  }
  int seek(INT64 offset, int whence) override {
    const INT64 from = whence == SEEK_CUR ? position_ : whence == SEEK_END ? size_ : 0;
    // A target outside the file lands on its nearest edge and still reports success, so position_
    // stays within 0 and size_, which the subtractions in read and Copy rely on.
    position_ = std::clamp<INT64>(from + offset, 0, size_);
    return 0;
  }
  INT64 tell() override { return position_; }
  INT64 size() override { return size_; }
  int get_char() override {
    uint8_t byte = 0;
    return Copy(&byte, 1) == 1 ? byte : -1;
  }
  // Works like fgets: the newline is kept, at most capacity - 1 characters are stored, and null is
  // returned only when nothing can be read.
  char* gets(char* text, int capacity) override {
    if (capacity <= 0 || position_ >= size_) return nullptr;
    int length = 0;
    while (length < capacity - 1) {
      const int next = get_char();
      if (next < 0) break;
      text[length++] = static_cast<char>(next);
      if (next == '\n') break;
    }
    text[length] = '\0';
    return text;
  }
  // One number or word, as LibRaw's own streams read it: up to 23 characters that are
  // not spaces, after any spaces.
  int scanf_one(const char* format, void* value) override {
    char word[24] = {};
    int next = get_char();
    while (next == ' ' || next == '\t' || next == '\n' || next == '\r') next = get_char();
    // The character that ends the word is consumed too, be it a space or the one after the 23rd. A
    // zero byte or the end of the file also stops the loop.
    for (size_t length = 0; next > 0 && length < sizeof word - 1; next = get_char()) {
      if (next == ' ' || next == '\t' || next == '\n' || next == '\r') break;
      word[length++] = static_cast<char>(next);
    }
    return std::sscanf(word, format, value);
  }
  int eof() override { return position_ >= size_ ? 1 : 0; }
  void* make_jas_stream() override { return nullptr; }

 private:
  // Copies up to `count` bytes from the position on and moves past them.
  size_t Copy(uint8_t* into, size_t count) {
    count = static_cast<size_t>(std::min<INT64>(static_cast<INT64>(count), size_ - position_));
    if (count == 0) return 0;
    const std::span<const uint8_t> bytes = head_.Bytes();
    const auto start = static_cast<uint64_t>(position_);
    if (start + count <= bytes.size()) {
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), count, into);
    } else {
      // Bytes that straddle the head's end are fetched whole, not pieced together. A failed read
      // returns 0 and leaves the position unmoved. The copy below relies on Read leaving exactly
      // count bytes in further_.
      if (!head_.Read(start, count, further_)) return 0;
      std::copy(further_.begin(), further_.end(), into);
    }
    position_ += static_cast<INT64>(count);
    return count;
  }

  const FileHead& head_;
  INT64 size_;
  INT64 position_ = 0;
  std::vector<uint8_t> further_;
};

}  // namespace

// LibRaw's success code alone is not accepted: a file without raw dimensions counts as not
// identified.
bool RawFile::Identified() const { return raw_->imgdata.sizes.raw_width != 0 && raw_->imgdata.sizes.raw_height != 0; }

bool RawFile::Open(std::span<const uint8_t> file) {
  return !file.empty() && raw_->open_buffer(const_cast<uint8_t*>(file.data()), file.size()) == LIBRAW_SUCCESS &&
         Identified();
}

bool RawFile::OpenHead(const FileHead& head) {
  if (head.Bytes().empty()) return false;
  // Kept as a member because LibRaw goes on reading through the stream after this call returns.
  head_ = std::make_unique<HeadStream>(head);
  return raw_->open_datastream(head_.get()) == LIBRAW_SUCCESS && Identified();
}

// Takes the largest of several estimates of the data's size and checks that it fits between the
// data's offset and the end of the file. An estimate can only raise the demand, and data ending
// exactly at the end of the file passes.
bool RawFile::HoldsRawData(uint64_t fileSize) {
  const libraw_internal_data_t& internal = *raw_->get_internal_data_pointer();
  const auto& unpacker = internal.unpacker_data;
  const int64_t offset = unpacker.data_offset;
  if (offset < 0 || static_cast<uint64_t>(offset) >= fileSize) return false;
  const libraw_image_sizes_t& sizes = raw_->imgdata.sizes;
  // LibRaw states the size of some formats' data outright.
  uint64_t expected =
      std::max<uint64_t>(unpacker.data_size, uint64_t{sizes.raw_width} * sizes.raw_height / kMaxRawPixelsPerByte);
  // Uncompressed data (a DNG's, packed or not) has a known size: every sample at its depth.
  if (unpacker.tiff_compress == 1 && unpacker.tiff_bps != 0 && unpacker.tile_width == 0) {
    // A sample count of zero is taken as one. 6000 x 4000 pixels of one 14-bit sample need
    // 24,000,000 * 14 / 8 = 42,000,000 bytes; multiplying before dividing keeps packed depths
    // exact.
    const uint64_t samples = uint64_t{sizes.raw_width} * sizes.raw_height * std::max(unpacker.tiff_samples, 1u);
    expected = std::max<uint64_t>(expected, samples * unpacker.tiff_bps / 8);
  }
  return static_cast<uint64_t>(offset) + expected <= fileSize;
}

uint32_t RawFile::DevelopedWidth() const {
  const libraw_image_sizes_t& sizes = raw_->imgdata.sizes;
  // Bit 4 of flip means the axes are swapped, as in 5 and 6 but not in 3: a 6000 x 4000 raw with
  // flip 6 is 4000 wide and 6000 high.
  return (sizes.flip & 4) != 0 ? sizes.height : sizes.width;
}

uint32_t RawFile::DevelopedHeight() const {
  const libraw_image_sizes_t& sizes = raw_->imgdata.sizes;
  return (sizes.flip & 4) != 0 ? sizes.width : sizes.height;
}

uint8_t RawFile::Orientation() const {
  switch (raw_->imgdata.sizes.flip) {
    case 3:
      return 3;
    case 5:
      return 8;  // a quarter turn anticlockwise
    case 6:
      return 6;  // a quarter turn clockwise
    default:
      return 1;
  }
}

bool RawFailure(CxImage& image, int code) {
  // Codes without a line of their own below are reported as damage.
  ImageError kind = ImageError::Damaged;
  if (code == LIBRAW_IO_ERROR) kind = ImageError::Truncated;
  if (code == LIBRAW_UNSUFFICIENT_MEMORY) kind = ImageError::OutOfMemory;
  if (code == LIBRAW_FILE_UNSUPPORTED) kind = ImageError::Unsupported;
  if (code == LIBRAW_TOO_BIG) kind = ImageError::TooLarge;
  return DecodeFailure(image, kind, std::string("RAW: ") + libraw_strerror(code));
}

}  // namespace codecs
