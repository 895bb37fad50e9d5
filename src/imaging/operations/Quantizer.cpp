// Octree colour quantizer: insertion with merging of the deepest, most recent inner node,
// and the palette drawn from the leaves.
#include "imaging/operations/Quantizer.h"

#include <algorithm>
#include <cstring>

#include "imaging/picture/ByteOrder.h"

namespace {

constexpr uint32_t kHeaderSize = 40;  // BITMAPINFOHEADER
constexpr uint32_t kOffsetWidth = 4;
constexpr uint32_t kOffsetHeight = 8;
constexpr uint32_t kOffsetBitCount = 14;
constexpr uint32_t kOffsetClrUsed = 32;
constexpr uint32_t kMaxTreeBits = 8;
// Below this many palette colours the tree still keeps this many leaves, and the palette
// is made of averaged groups of them.
constexpr uint32_t kMinTreeLeaves = 16;

bool SameColour(RgbQuad a, RgbQuad b) {
  uint32_t left;
  uint32_t right;
  std::memcpy(&left, &a, sizeof left);
  std::memcpy(&right, &b, sizeof right);
  return left == right;
}

void AddToLeaf(QuantizerNode* leaf, RgbQuad colour) {
  leaf->pixelCount += 1;
  leaf->redSum += colour.red;
  leaf->greenSum += colour.green;
  leaf->blueSum += colour.blue;
  leaf->alphaSum += colour.reserved;
}

}  // namespace

CQuantizer::CQuantizer(uint32_t colours, uint32_t bits)
    : maxColours_(std::max(std::min(colours, kPaletteSize), kMinTreeLeaves)),
      outputColours_(std::min(colours, kPaletteSize)),
      colourBits_(std::min(bits, kMaxTreeBits)) {
  // Merging follows every insertion, so the tree never holds more than maxColours + 1
  // leaves, and every node lies on the path of at most colourBits + 1 nodes to a leaf.
  poolSize_ = (static_cast<size_t>(maxColours_) + 1) * (colourBits_ + 1);
  pool_ = std::make_unique<QuantizerNode[]>(poolSize_);
}

CQuantizer::~CQuantizer() = default;

// --- Building the tree -------------------------------------------------------------------

bool CQuantizer::AddPicture(const uint8_t* block) {
  if (block == nullptr) return false;
  const uint32_t width = imaging::LoadLe32(block + kOffsetWidth);
  const uint32_t height = imaging::LoadLe32(block + kOffsetHeight);
  const uint16_t bits = imaging::LoadLe16(block + kOffsetBitCount);
  const uint32_t paletteEntries = imaging::LoadLe32(block + kOffsetClrUsed);
  const size_t rowBytes = (static_cast<size_t>(bits) * width + 31) / 32 * 4;
  const uint8_t* rows = block + kHeaderSize + static_cast<size_t>(paletteEntries) * 4;
  if (bits == 24) {
    AddTrueColourRows(rows, width, height, rowBytes);
    return true;
  }
  if (bits != 1 && bits != 4 && bits != 8) return false;

  // Indices past the block's palette read as black rather than beyond it.
  RgbQuad palette[256] = {};
  std::memcpy(palette, block + kHeaderSize, std::min<size_t>(paletteEntries, 256) * 4);
  if (bits == 8) AddIndexedRows<8>(rows, width, height, rowBytes, palette);
  if (bits == 4) AddIndexedRows<4>(rows, width, height, rowBytes, palette);
  if (bits == 1) AddIndexedRows<1>(rows, width, height, rowBytes, palette);
  return true;
}

void CQuantizer::AddTrueColourRows(const uint8_t* rows, uint32_t width, uint32_t height, size_t rowBytes) {
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* pixel = rows + y * rowBytes;
    for (uint32_t x = 0; x < width; ++x, pixel += 3) {
      AddColour(RgbQuad{pixel[0], pixel[1], pixel[2], 0});
    }
  }
}

template <uint32_t Bits>
void CQuantizer::AddIndexedRows(const uint8_t* rows, uint32_t width, uint32_t height, size_t rowBytes,
                                const RgbQuad (&palette)[256]) {
  constexpr uint32_t kPerByte = 8 / Bits;
  constexpr uint32_t kMask = (1u << Bits) - 1;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = rows + y * rowBytes;
    for (uint32_t x = 0; x < width; ++x) {
      // The leftmost pixel of a byte sits in its most significant bits.
      const uint32_t shift = (kPerByte - 1 - x % kPerByte) * Bits;
      AddColour(palette[(row[x / kPerByte] >> shift) & kMask]);
    }
  }
}

void CQuantizer::AddColour(RgbQuad colour) {
  if (lastLeaf_ != nullptr && SameColour(colour, lastColour_)) {
    AddToLeaf(lastLeaf_, colour);
    return;
  }
  lastLeaf_ = InsertColour(colour);
  lastColour_ = colour;
  while (leafCount_ > maxColours_ && MergeOneNode()) {
  }
}

// Walks from the root by one bit of each channel per level (red the most significant
// bit of the child index), creating the missing nodes, and adds the colour to the leaf.
QuantizerNode* CQuantizer::InsertColour(RgbQuad colour) {
  QuantizerNode** link = &root_;
  for (uint32_t level = 0;; ++level) {
    if (*link == nullptr) *link = NewNode(level);
    QuantizerNode* node = *link;
    if (node->isLeaf) {
      AddToLeaf(node, colour);
      return node;
    }
    const uint32_t shift = 7 - level;
    const uint32_t index = ((colour.red >> shift) & 1) << 2 | ((colour.green >> shift) & 1) << 1 |
                           ((colour.blue >> shift) & 1);
    link = &node->child[index];
  }
}

// Folds the children of the most recently created inner node of the deepest level
// into it, so the fine distinctions of common colours survive longest.
bool CQuantizer::MergeOneNode() {
  uint32_t level = colourBits_ == 0 ? 0 : colourBits_ - 1;
  while (level > 0 && reducible_[level] == nullptr) --level;
  QuantizerNode* node = reducible_[level];
  if (node == nullptr) return false;
  reducible_[level] = node->nextReducible;

  uint32_t children = 0;
  for (QuantizerNode*& child : node->child) {
    if (child == nullptr) continue;
    node->pixelCount += child->pixelCount;
    node->redSum += child->redSum;
    node->greenSum += child->greenSum;
    node->blueSum += child->blueSum;
    node->alphaSum += child->alphaSum;
    ReleaseNode(child);
    child = nullptr;
    ++children;
  }
  node->isLeaf = true;
  leafCount_ -= children - 1;
  lastLeaf_ = nullptr;
  return true;
}

QuantizerNode* CQuantizer::NewNode(uint32_t level) {
  QuantizerNode* node;
  if (freeNodes_ != nullptr) {
    node = freeNodes_;
    freeNodes_ = node->nextReducible;
  } else {
    node = &pool_[poolUsed_++];
  }
  *node = QuantizerNode{};
  if (level == colourBits_) {
    node->isLeaf = true;
    ++leafCount_;
  } else {
    node->nextReducible = reducible_[level];
    reducible_[level] = node;
  }
  return node;
}

void CQuantizer::ReleaseNode(QuantizerNode* node) {
  node->nextReducible = freeNodes_;
  freeNodes_ = node;
}

// --- The palette ---------------------------------------------------------------------------

// Depth first, children in index order: each leaf gives its average colour, truncated.
void CQuantizer::CollectLeaves(const QuantizerNode* node, LeafColour* out, uint32_t& count) const {
  if (node == nullptr) return;
  if (node->isLeaf) {
    const uint64_t pixels = node->pixelCount;
    out[count++] = LeafColour{RgbQuad{static_cast<uint8_t>(node->blueSum / pixels),
                                      static_cast<uint8_t>(node->greenSum / pixels),
                                      static_cast<uint8_t>(node->redSum / pixels),
                                      static_cast<uint8_t>(node->alphaSum / pixels)},
                              pixels};
    return;
  }
  for (const QuantizerNode* child : node->child) CollectLeaves(child, out, count);
}

void CQuantizer::FillPalette(std::span<RgbQuad, kPaletteSize> table) const {
  // At most maxColours leaves remain once a picture is added, and maxColours <= 256.
  LeafColour leaves[kPaletteSize];
  uint32_t leafCount = 0;
  CollectLeaves(root_, leaves, leafCount);

  if (leafCount <= outputColours_) {
    for (uint32_t i = 0; i < leafCount; ++i) table[i] = leaves[i].colour;
    return;
  }
  // More leaves than colours (only below 16 colours): cut the leaves, in walk order,
  // into consecutive groups and average each group weighted by its pixel counts.
  for (uint32_t group = 0; group < outputColours_; ++group) {
    const uint32_t first = static_cast<uint32_t>(uint64_t{group} * leafCount / outputColours_);
    const uint32_t last = static_cast<uint32_t>(uint64_t{group + 1} * leafCount / outputColours_);
    uint64_t red = 0, green = 0, blue = 0, alpha = 0, pixels = 0;
    for (uint32_t i = first; i < last; ++i) {
      const LeafColour& leaf = leaves[i];
      red += leaf.colour.red * leaf.pixelCount;
      green += leaf.colour.green * leaf.pixelCount;
      blue += leaf.colour.blue * leaf.pixelCount;
      alpha += leaf.colour.reserved * leaf.pixelCount;
      pixels += leaf.pixelCount;
    }
    table[group] = RgbQuad{static_cast<uint8_t>(blue / pixels), static_cast<uint8_t>(green / pixels),
                           static_cast<uint8_t>(red / pixels), static_cast<uint8_t>(alpha / pixels)};
  }
}
