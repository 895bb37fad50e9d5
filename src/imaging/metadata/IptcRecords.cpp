/*
 * Walks IPTC datasets and Photoshop resources as runs of items that state their own length,
 * testing each length against the bytes left before using it. ForEachDataset does the walk for
 * both the readability check and the location filter, so the two accept the same blocks. The
 * resource functions take the records out of their Photoshop wrapping or put them back into it.
 * Input is never changed; results are new vectors.
 */
#include "imaging/metadata/IptcRecords.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace imaging {
namespace {

constexpr uint8_t kDatasetMarker = 0x1C;
constexpr uint8_t kApplicationRecord = 2;
constexpr uint8_t kLocationDatasets[] = {26, 27, 90, 92, 95, 100, 101};
constexpr uint8_t kResourceSignature[] = {'8', 'B', 'I', 'M'};
constexpr uint16_t kIptcResource = 0x0404;

struct Dataset {
  size_t start = 0;
  size_t end = 0;  // past the data
  uint8_t record = 0;
  uint8_t number = 0;
};

// Most significant byte first. The caller makes sure that the bytes exist and that `count` is at
// most 4, the size of the result.
uint32_t Be(std::span<const uint8_t> bytes, size_t at, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) value = value << 8 | bytes[at + i];
  return value;
}

// The dataset at `at`; no value past the end of the records or when it does not fit.
std::optional<Dataset> DatasetAt(std::span<const uint8_t> records, size_t at) {
  // Five bytes are the smallest dataset: marker, record, number and a two-byte length. `at` must
  // not be past the end, or the unsigned subtraction would wrap.
  if (records.size() - at < 5 || records[at] != kDatasetMarker) return std::nullopt;
  Dataset dataset{at, 0, records[at + 1], records[at + 2]};
  uint64_t length = Be(records, at + 3, 2);
  size_t data = at + 5;
  // With the high bit set, the other bits count the length bytes that follow: 0x8004 means that
  // the next four bytes hold the length.
  if (length & 0x8000) {
    const size_t lengthBytes = length & 0x7FFF;
    if (lengthBytes == 0 || lengthBytes > 4 || records.size() - data < lengthBytes) return std::nullopt;
    length = Be(records, data, lengthBytes);
    data += lengthBytes;
  }
  // Compared with the bytes left, not added to `data` first, so that a huge length cannot wrap
  // around.
  if (length > records.size() - data) return std::nullopt;
  dataset.end = data + static_cast<size_t>(length);
  return dataset;
}

bool OnlyPadding(std::span<const uint8_t> rest) {
  return std::all_of(rest.begin(), rest.end(), [](uint8_t b) { return b == 0; });
}

// Visits datasets up to the first byte that is not a marker; only zeros may follow. Visits happen
// before later datasets are checked, so on false a caller has to discard what it gathered.
template <class Visit>
bool ForEachDataset(std::span<const uint8_t> records, Visit visit) {
  size_t at = 0;
  while (at < records.size() && records[at] == kDatasetMarker) {
    const auto dataset = DatasetAt(records, at);
    if (!dataset) return false;
    visit(*dataset);
    at = dataset->end;
  }
  return !records.empty() && OnlyPadding(records.subspan(at));
}

// The numbers count only within record 2; the same number in another record is kept.
bool IsLocation(const Dataset& dataset) {
  return dataset.record == kApplicationRecord &&
         std::find(std::begin(kLocationDatasets), std::end(kLocationDatasets), dataset.number) !=
             std::end(kLocationDatasets);
}

}  // namespace

bool IptcReadable(std::span<const uint8_t> records) {
  return ForEachDataset(records, [](const Dataset&) {});
}

std::vector<uint8_t> IptcWithoutLocation(std::span<const uint8_t> records) {
  std::vector<uint8_t> kept;
  const bool readable = ForEachDataset(records, [&](const Dataset& dataset) {
    if (!IsLocation(dataset)) kept.insert(kept.end(), records.begin() + dataset.start, records.begin() + dataset.end);
  });
  if (!readable) return {};
  return kept;
}

std::vector<uint8_t> IptcFromPhotoshopResources(std::span<const uint8_t> resources) {
  size_t at = 0;
  // Twelve bytes are the smallest resource: signature 4, id 2, empty name 2, size 4.
  while (resources.size() - at >= 12 && std::memcmp(resources.data() + at, kResourceSignature, 4) == 0) {
    const uint16_t id = static_cast<uint16_t>(Be(resources, at + 4, 2));
    // The name: a length byte and the characters, padded to an even size.
    const size_t nameSize = (size_t{resources[at + 6]} + 2) & ~size_t{1};
    // The name field takes 2 bytes when empty, 4 for three characters and 6 for four.
    const size_t sizeField = at + 6 + nameSize;
    if (resources.size() - at < 6 + nameSize + 4) return {};
    const uint32_t size = Be(resources, sizeField, 4);
    const size_t data = sizeField + 4;
    if (size > resources.size() - data) return {};
    if (id == kIptcResource) return {resources.begin() + data, resources.begin() + data + size};
    // An odd size is followed by a padding byte that the size does not count. The check below
    // keeps `at` inside the block, which the subtraction in the loop condition needs.
    at = data + size + (size & 1);
    if (at > resources.size()) return {};
  }
  return {};
}

std::vector<uint8_t> PhotoshopIptcResource(std::span<const uint8_t> records) {
  const auto size = static_cast<uint32_t>(records.size());
  const uint8_t header[] = {static_cast<uint8_t>(kIptcResource >> 8), static_cast<uint8_t>(kIptcResource & 0xFF),
                            0, 0,  // an empty name, padded
                            static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                            static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
  std::vector<uint8_t> resource;
  resource.reserve(sizeof kResourceSignature + sizeof header + records.size() + 1);
  resource.insert(resource.end(), std::begin(kResourceSignature), std::end(kResourceSignature));
  resource.insert(resource.end(), std::begin(header), std::end(header));
  resource.insert(resource.end(), records.begin(), records.end());
  // The size in the header stays unpadded: five bytes of records are stated as 5 and take up 6.
  if (records.size() % 2 != 0) resource.push_back(0);
  return resource;
}

}  // namespace imaging
