#pragma once
// Octree colour quantizer: builds a palette of up to 256 colours fitted to one picture.
// DecreaseBpp then maps every pixel to the nearest entry of that palette; the quantizer
// itself never touches pixels.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "imaging/picture/ImageTypes.h"

// One tree node. Inner nodes route a colour by one bit of each channel; leaves sum the
// colours that ended in them. The sums are 64-bit so that a picture of tens of
// megapixels in one colour cannot wrap them.
struct QuantizerNode {
  bool isLeaf = false;
  uint64_t pixelCount = 0;
  uint64_t redSum = 0;
  uint64_t greenSum = 0;
  uint64_t blueSum = 0;
  uint64_t alphaSum = 0;
  QuantizerNode* child[8] = {};
  QuantizerNode* nextReducible = nullptr;  // also links free nodes of the pool
};

class CQuantizer {
 public:
  static constexpr uint32_t kPaletteSize = 256;

  // `colours` palette colours (at most 256) from a tree of `bits` levels (at most 8);
  // the conversion passes (2^bits, bits). The tree keeps up to max(colours, 16) leaves.
  CQuantizer(uint32_t colours, uint32_t bits);
  virtual ~CQuantizer();
  CQuantizer(const CQuantizer&) = delete;
  CQuantizer& operator=(const CQuantizer&) = delete;

  // Adds every pixel of a picture given as its DIB block (CxImage::GetDIB). True for
  // 1, 4, 8 and 24 bits per pixel; any other bit count adds nothing and answers false.
  bool AddPicture(const uint8_t* block);

  // Writes the palette at the front of `table` (which the caller cleared) and leaves
  // the entries after it as they are.
  void FillPalette(std::span<RgbQuad, kPaletteSize> table) const;

  uint32_t GetLeafCount() const { return leafCount_; }

 private:
  struct LeafColour {
    RgbQuad colour;
    uint64_t pixelCount;
  };

  void AddTrueColourRows(const uint8_t* rows, uint32_t width, uint32_t height, size_t rowBytes);
  template <uint32_t Bits>
  void AddIndexedRows(const uint8_t* rows, uint32_t width, uint32_t height, size_t rowBytes,
                      const RgbQuad (&palette)[256]);
  void AddColour(RgbQuad colour);
  QuantizerNode* InsertColour(RgbQuad colour);
  bool MergeOneNode();
  QuantizerNode* NewNode(uint32_t level);
  void ReleaseNode(QuantizerNode* node);
  void CollectLeaves(const QuantizerNode* node, LeafColour* out, uint32_t& count) const;

  QuantizerNode* root_ = nullptr;
  uint32_t leafCount_ = 0;
  QuantizerNode* reducible_[9] = {};  // per level, non-leaf nodes, most recent first
  uint32_t maxColours_;
  uint32_t outputColours_;
  uint32_t colourBits_;

  // Every node comes from one block sized for the largest tree the limits allow, so
  // adding a picture never allocates and freed nodes are reused.
  std::unique_ptr<QuantizerNode[]> pool_;
  size_t poolSize_ = 0;
  size_t poolUsed_ = 0;
  QuantizerNode* freeNodes_ = nullptr;

  // The leaf that took the previous pixel, for runs of one colour; forgotten by a merge.
  QuantizerNode* lastLeaf_ = nullptr;
  RgbQuad lastColour_{};
};
