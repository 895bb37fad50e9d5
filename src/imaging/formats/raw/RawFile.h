#pragma once
// A camera raw file opened with LibRaw: one LibRaw object per file, so that files read on
// several threads share no decoder state. LibRaw reads from the bytes Load holds.
#include <libraw.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "imaging/formats/FileHead.h"
#include "imaging/picture/CxImage.h"

namespace codecs {

class RawFile {
 public:
  RawFile();
  ~RawFile();
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  // LibRaw identifies the file from its bytes, which must outlive this object; false when
  // it takes it for no raw it knows.
  bool Open(std::span<const uint8_t> file);
  // The same from a file's head, as the signature and the size probe see it: LibRaw reads
  // the head and, where it looks further, the file behind it (FileHead::Read), and learns
  // the file's size (it knows some raws by their size alone). `head` must outlive this
  // object.
  bool OpenHead(const FileHead& head);
  LibRaw& Library() { return *raw_; }
  const libraw_data_t& Data() const { return raw_->imgdata; }
  // The places in the raw data where LibRaw's decoders met something impossible or the
  // end of the data; a picture decoded past one is damaged.
  uint32_t DataErrors() const { return dataErrors_; }
  // False when the file ends before the raw data LibRaw expects from its header.
  bool HoldsRawData(uint64_t fileSize);
  // The raw picture's size once developed and turned as the camera was held.
  uint32_t DevelopedWidth() const;
  uint32_t DevelopedHeight() const;
  // The EXIF orientation (1 to 8) LibRaw's flip stands for.
  uint8_t Orientation() const;

 private:
  static void CountDataError(void* self, const char* file, int offset);

  bool Identified() const;

  // Declared before raw_, which reads from it until it is destroyed.
  std::unique_ptr<LibRaw_abstract_datastream> head_;
  std::unique_ptr<LibRaw> raw_;
  uint32_t dataErrors_ = 0;
};

// How many LibRaw objects this process has made: each clears most of a megabyte, so the
// signature test makes one only for a file LibRaw may take for a raw.
uint64_t LibRawObjectsMade();

// Fails the picture with LibRaw's message for one of its error codes, after "RAW: ", and
// the kind of failure it stands for.
bool RawFailure(CxImage& image, int code);

}  // namespace codecs
