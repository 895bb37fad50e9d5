#include "imaging/formats/tiff/TiffMetadata.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "imaging/metadata/ExifBlock.h"

namespace codecs {
namespace {

using imaging::ExifBlock;
using imaging::ExifEntry;
using imaging::ExifIfd;

// IFD0 tags of a photo that a TIFF page holds in its own directory: description, make,
// model, software, date, artist, copyright (all text).
constexpr uint16_t kDescriptiveTags[] = {270, 271, 272, 305, 306, 315, 33432};

// The values of one entry as numbers, whatever integer or rational type the block used.
std::vector<double> Numbers(const ExifBlock& block, std::span<const uint8_t> exif, const ExifEntry& entry) {
  std::vector<double> numbers;
  for (uint32_t i = 0; i < entry.count; ++i) {
    switch (entry.type) {
      case 1: case 7:  // BYTE, UNDEFINED
        numbers.push_back(exif[entry.value + i]);
        break;
      case 6:  // SBYTE
        numbers.push_back(static_cast<int8_t>(exif[entry.value + i]));
        break;
      case 3:  // SHORT
        numbers.push_back(block.Read16(exif, entry.value + 2 * i));
        break;
      case 8:  // SSHORT
        numbers.push_back(static_cast<int16_t>(block.Read16(exif, entry.value + 2 * i)));
        break;
      case 4: case 13:  // LONG, IFD
        numbers.push_back(block.Read32(exif, entry.value + 4 * i));
        break;
      case 9:  // SLONG
        numbers.push_back(static_cast<int32_t>(block.Read32(exif, entry.value + 4 * i)));
        break;
      case 5: case 10: {  // RATIONAL, SRATIONAL
        const uint32_t numerator = block.Read32(exif, entry.value + 8 * i);
        const uint32_t denominator = block.Read32(exif, entry.value + 8 * i + 4);
        const double top = entry.type == 5 ? numerator : static_cast<int32_t>(numerator);
        const double bottom = entry.type == 5 ? denominator : static_cast<int32_t>(denominator);
        numbers.push_back(bottom == 0 ? 0.0 : top / bottom);
        break;
      }
      default:
        return {};
    }
  }
  return numbers;
}

template <class Value>
std::vector<Value> Converted(const std::vector<double>& numbers) {
  std::vector<Value> values;
  for (double number : numbers) values.push_back(static_cast<Value>(number));
  return values;
}

// Calls TIFFSetField the way libtiff expects for the field: one value, a fixed number of
// values, or a count and the values.
template <class Value>
bool SetValues(TIFF* tiff, const TIFFField* field, const std::vector<Value>& values) {
  const uint32_t tag = TIFFFieldTag(field);
  if (values.empty()) return true;
  if (TIFFFieldPassCount(field) != 0) {
    if (TIFFFieldSetGetCountSize(field) == 2) {
      const auto count = static_cast<int>(std::min<size_t>(values.size(), 0xFFFF));
      return TIFFSetField(tiff, tag, count, values.data()) != 0;
    }
    return TIFFSetField(tiff, tag, static_cast<uint32_t>(values.size()), values.data()) != 0;
  }
  const int fixed = TIFFFieldWriteCount(field);
  if (fixed == 1) {
    if constexpr (std::is_floating_point_v<Value>) {
      return TIFFSetField(tiff, tag, static_cast<double>(values[0])) != 0;
    } else if constexpr (sizeof(Value) < sizeof(int)) {
      return TIFFSetField(tiff, tag, static_cast<int>(values[0])) != 0;
    } else {
      return TIFFSetField(tiff, tag, values[0]) != 0;
    }
  }
  // A fixed count the entry does not have is left out rather than read past.
  if (fixed > 1 && values.size() != static_cast<size_t>(fixed)) return true;
  return TIFFSetField(tiff, tag, values.data()) != 0;
}

std::string Text(std::span<const uint8_t> exif, const ExifEntry& entry) {
  const auto begin = exif.begin() + static_cast<std::ptrdiff_t>(entry.value);
  return std::string(begin, std::find(begin, begin + static_cast<std::ptrdiff_t>(entry.valueSize), 0));
}

// One entry of the block as the field libtiff defines for its tag, converted to the
// field's type. Entries libtiff does not know, or whose values are unusable, are left out.
bool SetEntry(TIFF* tiff, const ExifBlock& block, std::span<const uint8_t> exif, const ExifEntry& entry) {
  const TIFFField* field = TIFFFindField(tiff, entry.tag, TIFF_ANY);
  if (field == nullptr || TIFFFieldIsAnonymous(field) || entry.valueSize == 0) return true;
  const TIFFDataType type = TIFFFieldDataType(field);
  if (type == TIFF_ASCII) {
    if (TIFFFieldPassCount(field) != 0) return true;
    return TIFFSetField(tiff, entry.tag, Text(exif, entry).c_str()) != 0;
  }
  if (type == TIFF_UNDEFINED || type == TIFF_BYTE || type == TIFF_SBYTE) {
    if (entry.type == 2 || entry.type == 7 || entry.type == 1 || entry.type == 6) {
      return SetValues(tiff, field, std::vector<uint8_t>(exif.begin() + static_cast<std::ptrdiff_t>(entry.value),
                                                         exif.begin() + static_cast<std::ptrdiff_t>(entry.value + entry.valueSize)));
    }
    return true;
  }
  const std::vector<double> numbers = Numbers(block, exif, entry);
  switch (type) {
    case TIFF_SHORT: case TIFF_SSHORT:
      return SetValues(tiff, field, Converted<uint16_t>(numbers));
    case TIFF_LONG: case TIFF_SLONG:
      return SetValues(tiff, field, Converted<uint32_t>(numbers));
    case TIFF_RATIONAL: case TIFF_SRATIONAL: case TIFF_FLOAT: case TIFF_DOUBLE:
      if (TIFFFieldSetGetSize(field) == 4) return SetValues(tiff, field, Converted<float>(numbers));
      return SetValues(tiff, field, Converted<double>(numbers));
    default:
      return true;
  }
}

bool WriteDirectory(TIFF* tiff, const ExifBlock& block, std::span<const uint8_t> exif, const ExifIfd& ifd,
                    int (*create)(TIFF*), uint64_t& offset) {
  if (create(tiff) != 0) return false;  // libtiff answers 0 for success here
  for (const ExifEntry& entry : ifd.entries) {
    if (entry.tag == imaging::kExifTagInteropIfd) continue;
    if (!SetEntry(tiff, block, exif, entry)) return false;
  }
  return TIFFWriteCustomDirectory(tiff, &offset) != 0;
}

}  // namespace

bool WriteExifDirectories(TIFF* tiff, const PictureMetadata& metadata, TiffMetadataLinks& links) {
  const auto block = ExifBlock::Parse(metadata.exif);
  if (!block || (!block->Exif() && !block->Gps())) return true;
  if (block->Exif() && !WriteDirectory(tiff, *block, metadata.exif, *block->Exif(), TIFFCreateEXIFDirectory, links.exif)) {
    return false;
  }
  if (block->Gps() && !WriteDirectory(tiff, *block, metadata.exif, *block->Gps(), TIFFCreateGPSDirectory, links.gps)) {
    return false;
  }
  return TIFFCreateDirectory(tiff) == 0;
}

bool SetPageMetadata(TIFF* tiff, const PictureMetadata& metadata, const TiffMetadataLinks& links) {
  bool ok = true;
  if (links.exif != 0) ok = ok && TIFFSetField(tiff, TIFFTAG_EXIFIFD, links.exif) != 0;
  if (links.gps != 0) ok = ok && TIFFSetField(tiff, TIFFTAG_GPSIFD, links.gps) != 0;
  if (const auto block = ExifBlock::Parse(metadata.exif)) {
    for (uint16_t tag : kDescriptiveTags) {
      const ExifEntry* entry = block->Ifd0().Find(tag);
      if (entry != nullptr && entry->type == imaging::kExifAscii && entry->valueSize > 0) {
        ok = ok && TIFFSetField(tiff, tag, Text(metadata.exif, *entry).c_str()) != 0;
      }
    }
  }
  if (!metadata.xmp.empty()) {
    ok = ok && TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(metadata.xmp.size()), metadata.xmp.data());
  }
  if (!metadata.iptc.empty()) {
    ok = ok && TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, static_cast<uint32_t>(metadata.iptc.size()), metadata.iptc.data());
  }
  return ok;
}

}  // namespace codecs
