#include "imaging/formats/heif/HeifItems.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>
#include <utility>

#include "imaging/formats/common/ByteReader.h"
#include "imaging/formats/common/IsoBoxes.h"
#include "imaging/formats/heif/Av1Frames.h"

namespace codecs {
namespace {

constexpr uint32_t kMeta = 0x6D657461;         // "meta"
constexpr uint32_t kItemInfo = 0x69696E66;     // "iinf"
constexpr uint32_t kItemEntry = 0x696E6665;    // "infe"
constexpr uint32_t kLocations = 0x696C6F63;    // "iloc"
constexpr uint32_t kItemData = 0x69646174;     // "idat"
constexpr uint32_t kGrid = 0x67726964;         // "grid"
constexpr uint32_t kOverlay = 0x696F766C;      // "iovl"
constexpr uint32_t kAv1 = 0x61763031;          // "av01"
constexpr uint32_t kProperties = 0x69707270;   // "iprp"
constexpr uint32_t kPropertyList = 0x6970636F; // "ipco"
constexpr uint32_t kAv1Config = 0x61763143;    // "av1C"
constexpr uint32_t kHevc = 0x68766331;         // "hvc1"
constexpr uint32_t kIdentity = 0x6964656E;     // "iden"
constexpr uint32_t kReferences = 0x69726566;   // "iref"
constexpr uint32_t kDerivedFrom = 0x64696D67;  // "dimg"

// The contents of the meta box, and of one box inside it.
struct MetaBox {
  FileBytes file;
  size_t start = 0;
  size_t end = 0;

  // `reader` at the contents of the first child of `type`, after a full box's version
  // (answered) and flags; false when there is none.
  bool Enter(ByteReader& reader, uint32_t type, size_t& childEnd, uint8_t& version) const {
    reader.Seek(start);
    childEnd = EnterBox(reader, end, type);
    version = reader.U8();
    reader.Skip(3);
    return childEnd != 0 && !reader.Failed();
  }
};

bool FindMeta(FileBytes file, MetaBox& meta) {
  ByteReader reader(file);
  meta.file = file;
  meta.end = EnterBox(reader, file.size(), kMeta);
  reader.Skip(4);  // version and flags
  meta.start = reader.Position();
  return meta.end != 0 && !reader.Failed();
}

// A field of the item location box, `bytes` wide, read as libheif reads it (the grid it
// puts together is the one found this way): 4 or 8 bytes, big-endian; a field of any
// other width takes no bytes and reads 0.
uint64_t ReadField(ByteReader& reader, uint32_t bytes) {
  if (bytes == 4) return reader.U32Be();
  if (bytes != 8) return 0;
  const uint64_t high = reader.U32Be();
  return high << 32 | reader.U32Be();
}

struct LocatedItem {
  uint32_t id = 0;
  uint32_t type = 0;
  bool located = false;
  std::vector<FileBytes> data;  // the item's extents, one after the other, where they lie

  // The first `count` bytes of the data (fewer if it is shorter).
  std::vector<uint8_t> Head(size_t count) const {
    std::vector<uint8_t> head;
    for (const FileBytes& extent : data) {
      const size_t taken = std::min(extent.size(), count - head.size());
      head.insert(head.end(), extent.begin(), extent.begin() + static_cast<std::ptrdiff_t>(taken));
    }
    return head;
  }
};

// The items of the wanted types the item information box lists, each once.
std::vector<LocatedItem> ItemsOfTypes(const MetaBox& meta, std::initializer_list<uint32_t> types) {
  std::vector<LocatedItem> items;
  ByteReader reader(meta.file);
  size_t end = 0;
  uint8_t version = 0;
  if (!meta.Enter(reader, kItemInfo, end, version)) return items;
  reader.Skip(version == 0 ? 2 : 4);  // the entry count
  uint32_t type = 0;
  size_t entryEnd = 0;
  while (NextBox(reader, end, type, entryEnd)) {
    const uint8_t entryVersion = reader.U8();
    reader.Skip(3);
    if (type == kItemEntry && entryVersion >= 2) {
      const uint32_t id = entryVersion == 2 ? reader.U16Be() : reader.U32Be();
      reader.Skip(2);  // protection index
      const uint32_t itemType = reader.U32Be();
      if (!reader.Failed() && std::find(types.begin(), types.end(), itemType) != types.end()) {
        items.push_back({.id = id, .type = itemType, .located = false, .data = {}});
      }
    }
    reader.Seek(entryEnd);
  }
  const auto byId = [](const LocatedItem& a, const LocatedItem& b) { return a.id < b.id; };
  const auto sameId = [](const LocatedItem& a, const LocatedItem& b) { return a.id == b.id; };
  std::stable_sort(items.begin(), items.end(), byId);
  items.erase(std::unique(items.begin(), items.end(), sameId), items.end());
  return items;
}

// Where each item's data lies: its extents in the file or in the item data box, found in
// one pass over the item location box and kept as views, never copied; an extent of
// length 0 runs to the end of its source. false when an item has no location, or one
// outside its source.
bool LocateItems(const MetaBox& meta, std::vector<LocatedItem>& items) {
  std::unordered_map<uint32_t, LocatedItem*> byId;
  for (LocatedItem& item : items) byId.emplace(item.id, &item);
  ByteReader reader(meta.file);
  size_t end = 0;
  uint8_t version = 0;
  if (!meta.Enter(reader, kLocations, end, version) || version > 2) return false;
  const uint8_t sizes = reader.U8();
  const uint8_t moreSizes = reader.U8();
  const uint32_t offsetSize = sizes >> 4, lengthSize = sizes & 15, baseOffsetSize = moreSizes >> 4;
  // libheif reads the extent index in version 2 only (the format has it in version 1 too).
  const uint32_t indexSize = version == 2 ? moreSizes & 15 : 0;
  const uint32_t count = version < 2 ? reader.U16Be() : reader.U32Be();
  for (uint32_t i = 0; i < count && !reader.Failed(); ++i) {
    const uint32_t itemId = version < 2 ? reader.U16Be() : reader.U32Be();
    const uint32_t construction = version == 0 ? 0 : reader.U16Be() & 15;
    reader.Skip(2);  // data reference index
    const uint64_t base = ReadField(reader, baseOffsetSize);
    const uint16_t extentCount = reader.U16Be();
    std::vector<std::pair<uint64_t, uint64_t>> extents;  // offset, length
    for (uint16_t e = 0; e < extentCount && !reader.Failed(); ++e) {
      ReadField(reader, indexSize);
      const uint64_t offset = base + ReadField(reader, offsetSize);
      extents.emplace_back(offset, ReadField(reader, lengthSize));
    }
    const auto found = byId.find(itemId);
    if (reader.Failed() || found == byId.end() || found->second->located) continue;
    if (construction > 1) return false;
    FileBytes source = meta.file;
    if (construction == 1) {  // within the item data box
      ByteReader data(meta.file);
      data.Seek(meta.start);
      const size_t dataEnd = EnterBox(data, meta.end, kItemData);
      if (dataEnd == 0) return false;
      source = meta.file.subspan(data.Position(), dataEnd - data.Position());
    }
    for (const auto& [offset, length] : extents) {
      if (offset > source.size()) return false;
      const uint64_t available = source.size() - offset;
      if (length > available) return false;
      found->second->data.push_back(
          source.subspan(static_cast<size_t>(offset), static_cast<size_t>(length == 0 ? available : length)));
    }
    found->second->located = true;
  }
  return std::all_of(items.begin(), items.end(), [](const LocatedItem& item) { return item.located; });
}

// Where the av1C properties keep their configuration units: after a marker and version
// byte and three bytes of profile, level and sampling.
constexpr size_t kAv1ConfigHead = 4;

// The sequence headers of the av1C properties.
std::vector<Av1SequenceHeader> ConfiguredSequences(const MetaBox& meta) {
  std::vector<Av1SequenceHeader> sequences;
  ByteReader reader(meta.file);
  reader.Seek(meta.start);
  const size_t propertiesEnd = EnterBox(reader, meta.end, kProperties);
  if (propertiesEnd == 0) return sequences;
  const size_t listEnd = EnterBox(reader, propertiesEnd, kPropertyList);
  if (listEnd == 0) return sequences;
  uint32_t type = 0;
  size_t boxEnd = 0;
  while (NextBox(reader, listEnd, type, boxEnd)) {
    if (type == kAv1Config && boxEnd - reader.Position() > kAv1ConfigHead) {
      const size_t start = reader.Position() + kAv1ConfigHead;
      for (const Av1SequenceHeader& sequence : Av1SequenceHeadersIn(meta.file.subspan(start, boxEnd - start))) {
        sequences.push_back(sequence);
      }
    }
    reader.Seek(boxEnd);
  }
  return sequences;
}

}  // namespace

bool DerivedCanvasSizes(FileBytes file, std::vector<PixelSize>& sizes) {
  sizes.clear();
  MetaBox meta;
  if (!FindMeta(file, meta)) return true;
  std::vector<LocatedItem> items = ItemsOfTypes(meta, {kGrid, kOverlay});
  if (items.empty()) return true;
  // Version and flags, then a grid's rows and columns less one or an overlay's fill
  // colour, then the width and height in 16 or 32 bits.
  constexpr size_t kLongestHead = 2 + 8 + 4 + 4;
  if (!LocateItems(meta, items)) return false;
  for (const LocatedItem& item : items) {
    const std::vector<uint8_t> head = item.Head(kLongestHead);
    ByteReader reader(head);
    reader.Skip(1);  // version
    const bool wide = (reader.U8() & 1) != 0;
    reader.Skip(item.type == kGrid ? 2 : 8);
    PixelSize size;
    size.width = wide ? reader.U32Be() : reader.U16Be();
    size.height = wide ? reader.U32Be() : reader.U16Be();
    if (reader.Failed()) return false;
    sizes.push_back(size);
  }
  return true;
}

bool LargestAv1FrameOfItems(FileBytes file, PixelSize& largest) {
  largest = {};
  MetaBox meta;
  if (!FindMeta(file, meta)) return true;
  std::vector<LocatedItem> items = ItemsOfTypes(meta, {kAv1});
  if (items.empty()) return true;
  if (!LocateItems(meta, items)) return false;
  const std::vector<Av1SequenceHeader> configured = ConfiguredSequences(meta);
  for (const LocatedItem& item : items) {
    const PixelSize frame = LargestCodedAv1Frame(item.data, configured);
    if (frame.Pixels() > largest.Pixels()) largest = frame;
  }
  return true;
}

bool DerivedPicturesReferToPictures(FileBytes file) {
  MetaBox meta;
  if (!FindMeta(file, meta)) return true;
  std::unordered_map<uint32_t, uint32_t> typeOf;
  for (const LocatedItem& item : ItemsOfTypes(meta, {kHevc, kAv1, kGrid, kOverlay, kIdentity})) {
    typeOf.emplace(item.id, item.type);
  }
  ByteReader reader(meta.file);
  size_t end = 0;
  uint8_t version = 0;
  if (!meta.Enter(reader, kReferences, end, version)) return true;
  uint32_t type = 0;
  size_t referenceEnd = 0;
  while (NextBox(reader, end, type, referenceEnd)) {
    const uint32_t from = version == 0 ? reader.U16Be() : reader.U32Be();
    const uint16_t count = reader.U16Be();
    const auto fromItem = typeOf.find(from);
    const bool derived = type == kDerivedFrom && fromItem != typeOf.end() &&
                         (fromItem->second == kGrid || fromItem->second == kOverlay || fromItem->second == kIdentity);
    for (uint16_t i = 0; i < count && derived && !reader.Failed(); ++i) {
      const uint32_t to = version == 0 ? reader.U16Be() : reader.U32Be();
      if (!reader.Failed() && !typeOf.contains(to)) return false;
    }
    reader.Seek(referenceEnd);
  }
  return true;
}

}  // namespace codecs
