/*
 * Turns the header fields LibRaw has parsed into an EXIF block. ExifOfRawHeaders passes each field
 * through one Directories object, which drops values it cannot use, encodes the rest and enters
 * them in IFD0 or the Exif directory. The entries refer to bytes that object holds, so it must
 * live until WriteExifBlock has returned. The Exif directory is linked into IFD0 only once its own
 * entries are complete.
 */
#include "imaging/formats/raw/RawExif.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <string_view>

#include "imaging/metadata/ExifBlock.h"
#include "imaging/metadata/ExifWriter.h"
#include "imaging/picture/ByteOrder.h"

namespace codecs {
namespace {

using imaging::ExifOutIfd;

constexpr uint16_t kTagImageDescription = 270;
constexpr uint16_t kTagMake = 271;
constexpr uint16_t kTagModel = 272;
constexpr uint16_t kTagSoftware = 305;
constexpr uint16_t kTagDateTime = 306;
constexpr uint16_t kTagArtist = 315;
constexpr uint16_t kTagExposureTime = 33434;
constexpr uint16_t kTagFNumber = 33437;
constexpr uint16_t kTagIsoSpeed = 34855;
constexpr uint16_t kTagExifVersion = 36864;
constexpr uint16_t kTagDateTimeOriginal = 36867;
constexpr uint16_t kTagFocalLength = 37386;
constexpr uint16_t kTagLensMake = 42035;
constexpr uint16_t kTagLensModel = 42036;

// Entries of directories being made, each value kept here for as long as the block is.
class Directories {
 public:
  void Text(ExifOutIfd& ifd, uint16_t tag, std::string_view text) {
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // A blank field makes no entry, so that a directory stays empty when LibRaw knew nothing for
    // it.
    if (text.empty()) return;
    std::vector<uint8_t>& value = values_.emplace_back(text.begin(), text.end());
    // The count of an ASCII value includes its closing NUL: "ABC" is stored as 4 bytes.
    value.push_back(0);
    imaging::InsertExifEntry(ifd, {tag, imaging::kExifAscii, static_cast<uint32_t>(value.size()), value});
  }

  // A positive number as a fraction: 1/n where it is that within a hundredth of itself
  // (exposure times), hundredths otherwise.
  void Rational(ExifOutIfd& ifd, uint16_t tag, float number) {
    // Written as a negated test so that NaN is dropped along with zero and negatives. The upper
    // bound keeps number * 100 within 32 bits.
    if (!(number > 0) || number > 1e6f) return;
    uint32_t numerator = static_cast<uint32_t>(std::lround(number * 100));
    uint32_t denominator = 100;
    const double reciprocal = std::round(1.0 / number);
    // 0.004 has the reciprocal 250 and becomes 1/250. For 0.3 the reciprocal rounds to 3, but 1/3
    // is off by 0.033, more than the 0.003 allowed, so it stays 30/100.
    if (number < 1 && std::fabs(1 / reciprocal - number) <= 0.01 * number) {
      numerator = 1;
      denominator = static_cast<uint32_t>(reciprocal);
    }
    if (numerator == 0) return;
    std::vector<uint8_t>& value = values_.emplace_back(8);
    imaging::StoreLe32(value.data(), numerator);
    imaging::StoreLe32(value.data() + 4, denominator);
    imaging::InsertExifEntry(ifd, {tag, imaging::kExifRational, 1, value});
  }

  void Short(ExifOutIfd& ifd, uint16_t tag, float number) {
    // NaN and numbers that do not fit 16 bits are left out rather than clamped to a wrong value.
    if (!(number >= 1) || number > 65535) return;
    std::vector<uint8_t>& value = values_.emplace_back(2);
    imaging::StoreLe16(value.data(), static_cast<uint16_t>(std::lround(number)));
    imaging::InsertExifEntry(ifd, {tag, imaging::kExifShort, 1, value});
  }

  // Unlike Text, adds no NUL: the count is exactly the bytes given, four for the EXIF version.
  void Undefined(ExifOutIfd& ifd, uint16_t tag, std::string_view bytes) {
    std::vector<uint8_t>& value = values_.emplace_back(bytes.begin(), bytes.end());
    imaging::InsertExifEntry(ifd, {tag, imaging::kExifUndefined, static_cast<uint32_t>(value.size()), value});
  }

 private:
  std::deque<std::vector<uint8_t>> values_;  // a deque keeps each value where it is
};

// "YYYY:MM:DD HH:MM:SS" of LibRaw's timestamp, which it made from the camera's date and
// time as local time; empty when there is none.
std::string DateText(time_t timestamp) {
  if (timestamp <= 0) return {};
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &timestamp) != 0) return {};
#else
  if (localtime_r(&timestamp, &local) == nullptr) return {};
#endif
  char text[20];
  // The text is 19 characters and a NUL. A year of five digits would not fit, strftime would
  // return 0, and the date counts as missing.
  if (std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local) != 19) return {};
  return text;
}

}  // namespace

std::vector<uint8_t> ExifOfRawHeaders(const libraw_data_t& data) {
  Directories values;
  ExifOutIfd ifd0;
  ExifOutIfd exif;
  const std::string date = DateText(data.other.timestamp);
  values.Text(ifd0, kTagImageDescription, data.other.desc);
  values.Text(ifd0, kTagMake, data.idata.make);
  values.Text(ifd0, kTagModel, data.idata.model);
  values.Text(ifd0, kTagSoftware, data.idata.software);
  values.Text(ifd0, kTagDateTime, date);
  values.Text(ifd0, kTagArtist, data.other.artist);
  values.Rational(exif, kTagExposureTime, data.other.shutter);
  values.Rational(exif, kTagFNumber, data.other.aperture);
  values.Short(exif, kTagIsoSpeed, data.other.iso_speed);
  values.Text(exif, kTagDateTimeOriginal, date);
  values.Rational(exif, kTagFocalLength, data.other.focal_len);
  values.Text(exif, kTagLensMake, data.lens.LensMake);
  values.Text(exif, kTagLensModel, data.lens.Lens);
  // Tested before the version is added, since a version alone would otherwise make a block with
  // nothing to tell.
  if (ifd0.empty() && exif.empty()) return {};
  if (!exif.empty()) values.Undefined(exif, kTagExifVersion, "0232");
  imaging::LinkExifIfd(ifd0, imaging::kExifTagExifIfd, exif);
  std::vector<const ExifOutIfd*> ifds{&ifd0};
  if (!exif.empty()) ifds.push_back(&exif);
  // The false asks for little-endian order, which must match the StoreLe16 and StoreLe32 calls
  // that encoded the values.
  return imaging::WriteExifBlock(false, ifds);
}

}  // namespace codecs
