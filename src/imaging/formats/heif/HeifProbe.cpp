// The size of a HEIF or AVIF file's picture, from the item properties and derived
// pictures of its "meta" box.
#include <vector>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/IsoBoxes.h"
#include "imaging/formats/heif/HeifItems.h"

namespace codecs {

// The largest image spatial extent ("ispe") among the item properties of the file's
// "meta" box: the size of the primary picture or of its grid, unless a tile of the grid
// is larger still (a small picture cut from one coded tile), which libheif then decodes
// whole, or the canvas a grid or overlay states in its own data is (libheif puts the
// picture together at that size). Thumbnails are smaller.
bool ProbeHeifSize(const FileHead& head, uint32_t& width, uint32_t& height) {
  constexpr uint32_t kMeta = 0x6D657461;        // "meta"
  constexpr uint32_t kProperties = 0x69707270;  // "iprp", item properties
  constexpr uint32_t kContainer = 0x6970636F;   // "ipco", the properties themselves
  constexpr uint32_t kExtent = 0x69737065;      // "ispe"
  const FileBytes bytes = head.Bytes();
  ByteReader reader(bytes);
  size_t end = EnterBox(reader, bytes.size(), kMeta);
  reader.Skip(4);  // the meta box's version and flags
  end = EnterBox(reader, end, kProperties);
  end = EnterBox(reader, end, kContainer);
  uint64_t largest = 0;
  uint32_t type = 0;
  size_t boxEnd = 0;
  while (NextBox(reader, end, type, boxEnd)) {
    if (type == kExtent) {
      reader.Skip(4);  // version and flags
      const uint32_t extentWidth = reader.U32Be();
      const uint32_t extentHeight = reader.U32Be();
      if (!reader.Failed() && uint64_t{extentWidth} * extentHeight > largest) {
        largest = uint64_t{extentWidth} * extentHeight;
        width = extentWidth;
        height = extentHeight;
      }
    }
    reader.Seek(boxEnd);
  }
  std::vector<PixelSize> canvases;
  DerivedCanvasSizes(bytes, canvases);  // those whose data lies within the head
  for (const PixelSize& canvas : canvases) {
    if (canvas.Pixels() > largest) {
      largest = canvas.Pixels();
      width = canvas.width;
      height = canvas.height;
    }
  }
  return largest > 0;
}

}  // namespace codecs
