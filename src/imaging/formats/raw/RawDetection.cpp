// Which files are camera raws, whether a raw's directories fit its file, and the size a
// raw's head states. Most raws are TIFF files whose first directory holds a small
// preview or a thumbnail that the TIFF reader would take for the picture: those are
// found here first, by the tags a raw carries (a DNG's version, the camera's make), and
// LibRaw confirms the ones the make alone points at. Raws of other structures are known by
// their headers; the few that have none (early compact cameras) LibRaw knows by their
// size, and it is asked about them only after every other reader turned the file down,
// and only when the file has a size or a head LibRaw knows (LibRawCandidates.h).
#include "imaging/formats/raw/RawDetection.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/raw/LibRawCandidates.h"
#include "imaging/formats/raw/RawFile.h"
#include "imaging/picture/ByteOrder.h"

namespace codecs {
namespace {

constexpr uint16_t kMakeTag = 271;
constexpr uint16_t kDngVersionTag = 50706;
constexpr uint16_t kImageWidthTag = 256;
constexpr uint16_t kImageLengthTag = 257;
constexpr uint16_t kTileWidthTag = 322;
constexpr uint16_t kTileLengthTag = 323;
constexpr uint16_t kStripOffsetsTag = 273;
constexpr uint16_t kStripByteCountsTag = 279;
constexpr uint16_t kTileOffsetsTag = 324;
constexpr uint16_t kTileByteCountsTag = 325;
constexpr uint16_t kSubIfdsTag = 330;

bool StartsWith(FileBytes file, size_t offset, std::string_view text) {
  return file.size() >= offset + text.size() && std::memcmp(file.data() + offset, text.data(), text.size()) == 0;
}

// The numbers of a TIFF-like file ("II" or "MM", then directories of 12-byte entries) in
// its byte order; zero past the end, which every caller checks against first.
class TiffNumbers {
 public:
  explicit TiffNumbers(FileBytes file) : TiffNumbers(file, StartsWith(file, 0, "II")) {}
  // Part of such a file, in the order its start states.
  TiffNumbers(FileBytes part, bool little) : file_(part), little_(little) {}

  uint32_t U16(uint64_t at) const {
    if (at + 2 > file_.size()) return 0;
    return little_ ? imaging::LoadLe16(file_.data() + at) : imaging::LoadBe16(file_.data() + at);
  }
  uint64_t U32(uint64_t at) const {
    if (at + 4 > file_.size()) return 0;
    return little_ ? imaging::LoadLe32(file_.data() + at) : imaging::LoadBe32(file_.data() + at);
  }
  // Where entry `index` of the directory at `directory` starts.
  static uint64_t Entry(uint64_t directory, uint32_t index) { return directory + 2 + uint64_t{index} * 12; }

 private:
  FileBytes file_;
  bool little_;
};

// The tags IFD0 of a classic TIFF file holds; false when the file is no such TIFF or its
// first directory lies outside it.
struct FirstDirectory {
  bool dngVersion = false;
  bool make = false;
};

// The directory is read where it lies, in the head or further on.
bool ReadFirstDirectory(const FileHead& head, FirstDirectory& found) {
  const FileBytes start = head.Bytes();
  const bool little = StartsWith(start, 0, std::string_view("II*\0", 4));
  if (!little && !StartsWith(start, 0, std::string_view("MM\0*", 4))) return false;
  const uint64_t directory = TiffNumbers(start, little).U32(4);
  std::vector<uint8_t> bytes;
  if (!head.Read(directory, 2, bytes)) return false;
  const uint32_t count = TiffNumbers(bytes, little).U16(0);
  // A directory cut short by the end of the file still names its first tags.
  const uint64_t available = std::min<uint64_t>(count, (head.FileSize() - directory - 2) / 12);
  if (!head.Read(directory + 2, static_cast<size_t>(available * 12), bytes)) return false;
  const TiffNumbers entries(bytes, little);
  for (uint32_t index = 0; index < available; ++index) {
    const uint32_t tag = entries.U16(uint64_t{index} * 12);
    found.dngVersion = found.dngVersion || tag == kDngVersionTag;
    found.make = found.make || tag == kMakeTag;
  }
  return true;
}

// Raws whose headers no other reader claims: Canon CR3 (ISO boxes of brand "crx "), CRW,
// Fujifilm RAF, Olympus ORF, Panasonic RW2, Minolta MRW, Sigma X3F, and Phase One IIQ
// (a TIFF header followed by its own).
bool HasRawHeader(FileBytes file) {
  return StartsWith(file, 4, "ftypcrx ") || StartsWith(file, 6, "HEAPCCDR") || StartsWith(file, 0, "FUJIFILM") ||
         StartsWith(file, 0, "IIRO") || StartsWith(file, 0, "IIRS") || StartsWith(file, 0, "MMOR") ||
         StartsWith(file, 0, std::string_view("IIU\0", 4)) || StartsWith(file, 0, std::string_view("\0MRM", 4)) ||
         StartsWith(file, 0, "FOVb") || (IsTiffFile(file) && StartsWith(file, 8, "IIII"));
}

bool LibRawIdentifies(const FileHead& head) {
  if (!LibRawMayIdentify(head)) return false;
  RawFile raw;
  return raw.OpenHead(head);
}

}  // namespace

bool IsTiffStructuredRaw(const FileHead& head) {
  FirstDirectory directory;
  if (!ReadFirstDirectory(head, directory)) return false;
  // Canon's CR2 marks itself right after the TIFF header.
  if (directory.dngVersion || StartsWith(head.Bytes(), 8, "CR")) return true;
  return directory.make && LibRawIdentifies(head);
}

bool RawLayoutWithinFile(FileBytes file) {
  // Not TIFF-like: LibRaw checks what it reads.
  if (file.size() < 8 || (!StartsWith(file, 0, "II") && !StartsWith(file, 0, "MM"))) return true;
  const TiffNumbers numbers(file);
  // The SHORT or LONG values of an entry, in the entry when they fit, else where it points;
  // false when they lie outside the file.
  const auto values = [&](uint64_t entry, std::vector<uint64_t>& out) {
    const uint32_t type = numbers.U16(entry + 2);
    const uint64_t count = numbers.U32(entry + 4);
    const uint64_t size = type == 3 ? 2 : type == 4 || type == 13 ? 4 : 0;
    if (size == 0) return true;
    if (count > file.size()) return false;
    const uint64_t at = count * size <= 4 ? entry + 8 : numbers.U32(entry + 8);
    if (at + count * size > file.size()) return false;
    for (uint64_t i = 0; i < count; ++i) out.push_back(size == 2 ? numbers.U16(at + i * 2) : numbers.U32(at + i * 4));
    return true;
  };
  std::vector<uint64_t> pending{numbers.U32(4)};
  // Directories that loop end the walk: a camera writes a few dozen at most.
  for (size_t visited = 0; !pending.empty() && visited < 64; ++visited) {
    const uint64_t directory = pending.back();
    pending.pop_back();
    if (directory == 0) continue;
    const uint32_t count = numbers.U16(directory);
    if (TiffNumbers::Entry(directory, count) + 4 > file.size()) return false;
    std::vector<uint64_t> offsets, counts, tileOffsets, tileCounts, sides, tileSides;
    for (uint32_t index = 0; index < count; ++index) {
      const uint64_t entry = TiffNumbers::Entry(directory, index);
      const uint32_t tag = numbers.U16(entry);
      bool fits = true;
      if (tag == kStripOffsetsTag) fits = values(entry, offsets);
      if (tag == kStripByteCountsTag) fits = values(entry, counts);
      if (tag == kTileOffsetsTag) fits = values(entry, tileOffsets);
      if (tag == kTileByteCountsTag) fits = values(entry, tileCounts);
      if (tag == kSubIfdsTag) fits = values(entry, pending);
      if (tag == kImageWidthTag || tag == kImageLengthTag) fits = values(entry, sides);
      if (tag == kTileWidthTag || tag == kTileLengthTag) fits = values(entry, tileSides);
      if (!fits) return false;
    }
    // A tiled page lists one tile for each place of the grid.
    if (sides.size() == 2 && tileSides.size() == 2 && tileSides[0] != 0 && tileSides[1] != 0) {
      const uint64_t tiles = (sides[0] + tileSides[0] - 1) / tileSides[0] * ((sides[1] + tileSides[1] - 1) / tileSides[1]);
      if (tileOffsets.size() < tiles || tileCounts.size() < tiles) return false;
    }
    for (const auto& [starts, lengths] : {std::pair{&offsets, &counts}, std::pair{&tileOffsets, &tileCounts}}) {
      for (size_t part = 0; part < std::min(starts->size(), lengths->size()); ++part) {
        if ((*starts)[part] + (*lengths)[part] > file.size()) return false;
      }
    }
    pending.push_back(numbers.U32(TiffNumbers::Entry(directory, count)));
  }
  return true;
}

bool IsRawFile(const FileHead& head) {
  return IsTiffStructuredRaw(head) || HasRawHeader(head.Bytes()) || (!IsTiffFile(head) && LibRawIdentifies(head));
}

bool ProbeRawSize(const FileHead& head, uint32_t& width, uint32_t& height) {
  RawFile raw;
  if (!raw.OpenHead(head)) return false;
  width = raw.DevelopedWidth();
  height = raw.DevelopedHeight();
  return width != 0 && height != 0;
}

}  // namespace codecs
