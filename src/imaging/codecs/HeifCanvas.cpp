#include "imaging/codecs/HeifCanvas.h"

#include "imaging/codecs/ByteReader.h"
#include "imaging/codecs/IsoBoxes.h"

namespace codecs {
namespace {

constexpr uint32_t kMeta = 0x6D657461;         // "meta"
constexpr uint32_t kPrimaryItem = 0x7069746D;  // "pitm"
constexpr uint32_t kItemInfo = 0x69696E66;     // "iinf"
constexpr uint32_t kItemEntry = 0x696E6665;    // "infe"
constexpr uint32_t kLocations = 0x696C6F63;    // "iloc"
constexpr uint32_t kItemData = 0x69646174;     // "idat"
constexpr uint32_t kGrid = 0x67726964;         // "grid"
constexpr uint32_t kOverlay = 0x696F766C;      // "iovl"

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

uint64_t ReadNumber(ByteReader& reader, uint32_t bytes) {
  switch (bytes) {
    case 0: return 0;
    case 4: return reader.U32Be();
    case 8: {
      const uint64_t high = reader.U32Be();
      return high << 32 | reader.U32Be();
    }
    default: reader.Skip(reader.Remaining() + 1); return 0;  // sizes other than 0, 4 and 8 are not allowed
  }
}

bool PrimaryItem(const MetaBox& meta, uint32_t& id) {
  ByteReader reader(meta.file);
  size_t end = 0;
  uint8_t version = 0;
  if (!meta.Enter(reader, kPrimaryItem, end, version)) return false;
  id = version == 0 ? reader.U16Be() : reader.U32Be();
  return !reader.Failed();
}

// The item type its entry in the item information box gives `id`; 0 when none does.
uint32_t ItemType(const MetaBox& meta, uint32_t id) {
  ByteReader reader(meta.file);
  size_t end = 0;
  uint8_t version = 0;
  if (!meta.Enter(reader, kItemInfo, end, version)) return 0;
  reader.Skip(version == 0 ? 2 : 4);  // the entry count
  uint32_t type = 0;
  size_t entryEnd = 0;
  while (NextBox(reader, end, type, entryEnd)) {
    const uint8_t entryVersion = reader.U8();
    reader.Skip(3);
    if (type == kItemEntry && entryVersion >= 2) {
      const uint32_t entryId = entryVersion == 2 ? reader.U16Be() : reader.U32Be();
      reader.Skip(2);  // protection index
      const uint32_t itemType = reader.U32Be();
      if (!reader.Failed() && entryId == id) return itemType;
    }
    reader.Seek(entryEnd);
  }
  return 0;
}

// The bytes of item `id`, from its one extent in the file or in the item data box.
bool ItemBytes(const MetaBox& meta, uint32_t id, FileBytes& bytes) {
  ByteReader reader(meta.file);
  size_t end = 0;
  uint8_t version = 0;
  if (!meta.Enter(reader, kLocations, end, version) || version > 2) return false;
  const uint8_t sizes = reader.U8();
  const uint8_t moreSizes = reader.U8();
  const uint32_t offsetSize = sizes >> 4, lengthSize = sizes & 15, baseOffsetSize = moreSizes >> 4;
  const uint32_t indexSize = version == 0 ? 0 : moreSizes & 15;
  const uint32_t count = version < 2 ? reader.U16Be() : reader.U32Be();
  for (uint32_t i = 0; i < count && !reader.Failed(); ++i) {
    const uint32_t itemId = version < 2 ? reader.U16Be() : reader.U32Be();
    const uint32_t construction = version == 0 ? 0 : reader.U16Be() & 15;
    reader.Skip(2);  // data reference index
    const uint64_t base = ReadNumber(reader, baseOffsetSize);
    const uint16_t extents = reader.U16Be();
    uint64_t offset = 0, length = 0;
    for (uint16_t e = 0; e < extents; ++e) {
      ReadNumber(reader, indexSize);
      offset = base + ReadNumber(reader, offsetSize);
      length = ReadNumber(reader, lengthSize);
    }
    if (reader.Failed() || itemId != id) continue;
    if (extents != 1 || construction > 1) return false;
    FileBytes source = meta.file;
    if (construction == 1) {  // within the item data box
      ByteReader data(meta.file);
      data.Seek(meta.start);
      const size_t dataEnd = EnterBox(data, meta.end, kItemData);
      if (dataEnd == 0) return false;
      source = meta.file.subspan(data.Position(), dataEnd - data.Position());
    }
    if (offset > source.size() || length > source.size() - offset) return false;
    bytes = source.subspan(static_cast<size_t>(offset), static_cast<size_t>(length));
    return true;
  }
  return false;
}

}  // namespace

bool DerivedCanvasSize(FileBytes file, uint32_t& width, uint32_t& height) {
  MetaBox meta;
  uint32_t id = 0;
  if (!FindMeta(file, meta) || !PrimaryItem(meta, id)) return false;
  const uint32_t type = ItemType(meta, id);
  FileBytes data;
  if ((type != kGrid && type != kOverlay) || !ItemBytes(meta, id, data)) return false;
  ByteReader reader(data);
  reader.Skip(1);  // version
  const bool wide = (reader.U8() & 1) != 0;
  // A grid gives its rows and columns less one; an overlay, its fill colour.
  reader.Skip(type == kGrid ? 2 : 8);
  width = wide ? reader.U32Be() : reader.U16Be();
  height = wide ? reader.U32Be() : reader.U16Be();
  return !reader.Failed();
}

}  // namespace codecs
