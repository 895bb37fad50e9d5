// PNG written in one pass: palette, greyscale, RGB and RGBA files, with the palette
// reduced without loss first. The rows are made from the picture one at a time,
// filtered and deflated (PngRowFilter, PngDeflate), and the chunks are written around
// the image data in the order libpng writes them, so the file holds what libpng would
// have put there.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "imaging/picture/PixelRows.h"
#include "imaging/picture/Resolution.h"
#include "imaging/formats/common/ByteWriter.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"
#include "imaging/formats/common/RgbRows.h"
#include "imaging/formats/png/PngChunks.h"
#include "imaging/formats/png/PngDeflate.h"
#include "imaging/formats/png/PngMetadata.h"
#include "imaging/formats/png/PngProfileChunks.h"
#include "imaging/formats/png/PngRowFilter.h"

namespace codecs {
namespace {

enum ColourType : uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kRgba = 6 };
constexpr uint8_t kColourMask = 2;

// Everything the file will hold besides the image data, and what a row is made from.
struct PngPlan {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t colourType = kRgb;
  uint8_t bitDepth = 8;
  std::vector<RgbQuad> palette;  // entries written, when the file has a palette
  std::vector<uint8_t> paletteAlpha;
  int transparentGrey = -1;  // the grey level marked transparent, if any
  RgbQuad background{};      // the background colour of true-colour files
  uint32_t xPixelsPerMetre = 0;
  uint32_t yPixelsPerMetre = 0;
  // Palette and greyscale files: the sample written for each of the picture's indices.
  std::array<uint8_t, 256> samples{};

  uint32_t Channels() const { return colourType == kRgba ? 4 : colourType == kRgb ? 3 : 1; }
  size_t RowBytes() const { return (size_t{width} * Channels() * bitDepth + 7) / 8; }
  size_t PixelBytes() const { return std::max<size_t>(1, Channels() * bitDepth / 8); }
};

uint32_t PixelsPerMetre(int32_t dpi) { return dpi <= 0 ? 0 : static_cast<uint32_t>(imaging::PixelsPerMetre(dpi)); }

void PlanTrueColour(const CxImage& image, PngPlan& plan) {
  const bool transparentColour = image.GetTransIndex() >= 0;
  plan.colourType = image.AlphaIsValid() || transparentColour ? kRgba : kRgb;
  plan.background = transparentColour ? image.GetTransColor() : RgbQuad{255, 255, 255, 0};
}

// Rows from the top: red, green, blue and, with an alpha plane or a transparent
// colour, alpha.
void MakeTrueColourRow(const CxImage& image, const PngPlan& plan, uint32_t y, uint8_t* target) {
  const uint32_t row = plan.height - 1 - y;
  const uint8_t* source = image.GetBits(row);
  if (plan.colourType == kRgb) {
    for (uint32_t x = 0; x < plan.width; ++x, source += 3, target += 3) {
      target[0] = source[2];
      target[1] = source[1];
      target[2] = source[0];
    }
    return;
  }
  const uint8_t* alphaRow = image.AlphaGetPointer(0, row);
  const bool transparentColour = image.GetTransIndex() >= 0;
  const RgbQuad transparent = image.GetTransColor();
  for (uint32_t x = 0; x < plan.width; ++x, source += 3, target += 4) {
    target[0] = source[2];
    target[1] = source[1];
    target[2] = source[0];
    uint8_t value = alphaRow != nullptr ? static_cast<uint8_t>(alphaRow[x] * image.AlphaGetMax() / 255) : 255;
    if (transparentColour && source[0] == transparent.blue && source[1] == transparent.green &&
        source[2] == transparent.red) {
      value = 0;
    }
    target[3] = value;
  }
}

// Rows from the top of `bitDepth`-bit samples, the picture's indices renumbered.
void MakePaletteRow(const CxImage& image, const PngPlan& plan, uint32_t y, uint8_t* target) {
  const uint8_t* source = image.GetBits(plan.height - 1 - y);
  const uint16_t bpp = image.GetBpp();
  if (plan.bitDepth == 8) {
    for (uint32_t x = 0; x < plan.width; ++x) target[x] = plan.samples[imaging::ReadIndex(source, x, bpp)];
    return;
  }
  std::fill(target, target + plan.RowBytes(), uint8_t{0});
  const uint32_t perByte = 8 / plan.bitDepth;
  for (uint32_t x = 0; x < plan.width; ++x) {
    const uint32_t shift = 8 - plan.bitDepth * (x % perByte + 1);
    target[x / perByte] |= static_cast<uint8_t>(plan.samples[imaging::ReadIndex(source, x, bpp)] << shift);
  }
}

// The greyscale form can mark one grey level fully transparent: it fits when every
// used entry with alpha is fully transparent, all of them share one level, and no
// opaque used entry has that level.
bool GreyTransparencyFits(const PngPlan& plan, const std::array<bool, 256>& used, int& transparentLevel) {
  transparentLevel = -1;
  for (size_t i = 0; i < plan.palette.size(); ++i) {
    if (!used[i] || i >= plan.paletteAlpha.size() || plan.paletteAlpha[i] == 255) continue;
    if (plan.paletteAlpha[i] != 0) return false;
    if (transparentLevel >= 0 && transparentLevel != plan.palette[i].red) return false;
    transparentLevel = plan.palette[i].red;
  }
  if (transparentLevel < 0) return true;
  for (size_t i = 0; i < plan.palette.size(); ++i) {
    const bool opaque = i >= plan.paletteAlpha.size() || plan.paletteAlpha[i] == 255;
    if (used[i] && opaque && plan.palette[i].red == transparentLevel) return false;
  }
  return true;
}

std::array<bool, 256> IndicesPresent(const CxImage& image) {
  std::array<bool, 256> present{};
  const uint16_t bpp = image.GetBpp();
  for (uint32_t row = 0; row < image.GetHeight(); ++row) {
    const uint8_t* bits = image.GetBits(row);
    for (uint32_t x = 0; x < image.GetWidth(); ++x) present[imaging::ReadIndex(bits, x, bpp)] = true;
  }
  return present;
}

void PlanPalette(const CxImage& image, PngPlan& plan) {
  std::vector<RgbQuad> entries(image.GetPalette(), image.GetPalette() + image.GetNumColors());
  std::array<uint8_t, 256> renumbered;
  for (size_t i = 0; i < renumbered.size(); ++i) renumbered[i] = static_cast<uint8_t>(i);

  // The transparent entry moves to index 0, where a one-entry transparency chunk marks it.
  const int32_t transparent = image.GetTransIndex();
  const bool hasTransparent = transparent >= 0 && static_cast<uint32_t>(transparent) < entries.size();
  if (hasTransparent && transparent != 0) {
    std::swap(entries[0], entries[transparent]);
    std::swap(renumbered[0], renumbered[transparent]);
  }

  // Entry 0 is the background, so it always counts as used.
  const std::array<bool, 256> present = IndicesPresent(image);
  std::array<bool, 256> used{};
  used[0] = true;
  for (size_t i = 0; i < present.size(); ++i) used[renumbered[i]] = used[renumbered[i]] || present[i];
  size_t count = 1;
  for (size_t i = 0; i < used.size(); ++i) {
    if (used[i]) count = i + 1;
  }
  entries.resize(count);

  // A palette-alpha flag left on over a palette without alpha would hide every pixel.
  if (image.AlphaPaletteIsEnabled() && image.AlphaPaletteIsValid()) {
    for (const RgbQuad& entry : entries) plan.paletteAlpha.push_back(entry.reserved);
    if (hasTransparent) plan.paletteAlpha[0] = 0;
  } else if (hasTransparent) {
    plan.paletteAlpha.push_back(0);
  }
  plan.palette = entries;
  plan.samples = renumbered;

  plan.colourType = kPalette;
  plan.bitDepth = static_cast<uint8_t>(image.GetBpp());
  if (count <= 16) plan.bitDepth = std::min<uint8_t>(plan.bitDepth, count <= 2 ? 1 : count <= 4 ? 2 : 4);

  bool allGrey = true;
  for (size_t i = 0; i < plan.palette.size(); ++i) {
    const RgbQuad& colour = plan.palette[i];
    if (used[i] && (colour.red != colour.green || colour.green != colour.blue)) allGrey = false;
  }
  int transparentLevel = -1;
  if (plan.bitDepth == 8 && allGrey && GreyTransparencyFits(plan, used, transparentLevel)) {
    plan.colourType = kGrey;
    for (uint8_t& sample : plan.samples) sample = plan.palette[std::min<size_t>(sample, count - 1)].red;
    plan.transparentGrey = transparentLevel;
    plan.palette.clear();
    plan.paletteAlpha.clear();
  }
}

PngPlan Plan(const CxImage& image) {
  PngPlan plan;
  plan.width = image.GetWidth();
  plan.height = image.GetHeight();
  plan.xPixelsPerMetre = PixelsPerMetre(image.GetXDPI());
  plan.yPixelsPerMetre = PixelsPerMetre(image.GetYDPI());
  if (image.GetBpp() == 24) {
    PlanTrueColour(image, plan);
  } else {
    PlanPalette(image, plan);
  }
  return plan;
}

PngChunk Chunk(const char (&type)[5]) { return PngChunk{{type[0], type[1], type[2], type[3]}, {}}; }

PngChunk HeaderChunk(const PngPlan& plan) {
  PngChunk header = Chunk("IHDR");
  ByteWriter writer(header.data);
  writer.U32Be(plan.width);
  writer.U32Be(plan.height);
  writer.U8(plan.bitDepth);
  writer.U8(plan.colourType);
  writer.Fill(0, 3);  // deflate, adaptive filtering, no interlacing
  return header;
}

// The chunks between the header and the image data, in libpng's order.
std::vector<PngChunk> ChunksBeforeImageData(const EncodeExtras& extras, const PngPlan& plan) {
  std::vector<PngChunk> chunks;
  if (!extras.iccProfile.empty()) AppendPngProfileChunks(extras.iccProfile, chunks);
  if (!plan.palette.empty()) {
    PngChunk palette = Chunk("PLTE");
    for (const RgbQuad& entry : plan.palette) {
      palette.data.insert(palette.data.end(), {entry.red, entry.green, entry.blue});
    }
    chunks.push_back(std::move(palette));
  }
  if (!plan.paletteAlpha.empty()) {
    chunks.push_back(PngChunk{Chunk("tRNS").type, plan.paletteAlpha});
  } else if (plan.transparentGrey >= 0) {
    PngChunk transparency = Chunk("tRNS");
    ByteWriter(transparency.data).U16Be(static_cast<uint16_t>(plan.transparentGrey));
    chunks.push_back(std::move(transparency));
  }
  // A background is always given: palette entry 0, grey 0, or the colour of the plan.
  PngChunk background = Chunk("bKGD");
  ByteWriter backgroundWriter(background.data);
  if (plan.colourType == kPalette) {
    backgroundWriter.U8(0);
  } else if (plan.colourType == kGrey) {
    backgroundWriter.U16Be(0);
  } else {
    backgroundWriter.U16Be(plan.background.red);
    backgroundWriter.U16Be(plan.background.green);
    backgroundWriter.U16Be(plan.background.blue);
  }
  chunks.push_back(std::move(background));
  if (!extras.metadata.exif.empty()) chunks.push_back(PngExifChunk(extras.metadata.exif));
  if (plan.xPixelsPerMetre > 0 && plan.yPixelsPerMetre > 0) {
    PngChunk physical = Chunk("pHYs");
    ByteWriter writer(physical.data);
    writer.U32Be(plan.xPixelsPerMetre);
    writer.U32Be(plan.yPixelsPerMetre);
    writer.U8(1);  // the unit is the metre
    chunks.push_back(std::move(physical));
  }
  if (!extras.metadata.xmp.empty()) chunks.push_back(PngXmpChunk(extras.metadata.xmp));
  return chunks;
}

bool WriteFile(const CxImage& image, const EncodeExtras& extras, const PngPlan& plan, OutputBytes& out) {
  const std::vector<PngChunk> chunks = ChunksBeforeImageData(extras, plan);
  // Room for the image data as large as the filtered rows and a little more: deflate
  // rarely makes data larger, never by much, and `out` is then never copied to grow.
  const uint64_t filteredBytes = uint64_t{plan.height} * (plan.RowBytes() + 1);
  size_t reserved = out.size() + 1024 + static_cast<size_t>(filteredBytes + filteredBytes / 256);
  for (const PngChunk& chunk : chunks) reserved += chunk.data.size() + 12;
  out.reserve(reserved);

  AppendPngSignature(out);
  AppendPngChunk(out, HeaderChunk(plan));
  for (const PngChunk& chunk : chunks) AppendPngChunk(out, chunk);
  const bool palette = plan.colourType == kPalette;
  const auto makeRow = [&image, &plan, palette](uint32_t y, uint8_t* row) {
    if (palette || plan.colourType == kGrey) {
      MakePaletteRow(image, plan, y, row);
    } else {
      MakeTrueColourRow(image, plan, y, row);
    }
  };
  PngFilteredRows rows(plan.height, plan.RowBytes(), plan.PixelBytes(),
                       PngFiltersTried(palette, plan.bitDepth, plan.width, plan.height), makeRow);
  IdatChunkSink imageData(out);
  if (!DeflatePngRows(rows, imageData)) return false;
  AppendPngChunk(out, Chunk("IEND"));
  return true;
}

// An animation: every frame whole as RGBA rows on a canvas that holds the largest, at the
// top-left corner, each replacing the one before for its delay (APNG: acTL, fcTL, fdAT).
bool WriteAnimation(const CxImage& image, const EncodeExtras& extras, OutputBytes& out) {
  PngPlan plan = Plan(image);
  plan.colourType = kRgba;
  plan.bitDepth = 8;
  plan.palette.clear();
  plan.paletteAlpha.clear();
  plan.transparentGrey = -1;
  plan.background = RgbQuad{255, 255, 255, 0};
  for (uint32_t i = 0; i < image.GetFrameCount(); ++i) {
    plan.width = std::max(plan.width, image.GetFrame(i).GetWidth());
    plan.height = std::max(plan.height, image.GetFrame(i).GetHeight());
  }
  AppendPngSignature(out);
  AppendPngChunk(out, HeaderChunk(plan));
  PngChunk control = Chunk("acTL");
  ByteWriter(control.data).U32Be(image.GetFrameCount());
  ByteWriter(control.data).U32Be(image.GetLoopCount());
  AppendPngChunk(out, control);
  for (const PngChunk& chunk : ChunksBeforeImageData(extras, plan)) AppendPngChunk(out, chunk);
  uint32_t sequence = 0;
  const size_t stride = size_t{plan.width} * 4;
  for (uint32_t i = 0; i < image.GetFrameCount(); ++i) {
    const CxImage& frame = image.GetFrame(i);
    PngChunk frameControl = Chunk("fcTL");
    ByteWriter writer(frameControl.data);
    writer.U32Be(sequence++);
    writer.U32Be(plan.width);
    writer.U32Be(plan.height);
    writer.U32Be(0);  // left
    writer.U32Be(0);  // top
    writer.U16Be(static_cast<uint16_t>(std::min<uint32_t>(frame.GetFrameDelay(), 0xFFFF)));
    writer.U16Be(1000);  // the delay in milliseconds
    writer.U8(0);        // nothing disposed of: the next frame replaces the whole canvas
    writer.U8(0);        // the frame's pixels replace what is there
    AppendPngChunk(out, frameControl);
    const std::vector<uint8_t> pixels = RowsFromTop(frame, PixelLayout::kRgba);
    const size_t frameStride = size_t{frame.GetWidth()} * 4;
    const auto makeRow = [&](uint32_t y, uint8_t* row) {
      std::memset(row, 0, stride);
      if (y < frame.GetHeight()) std::memcpy(row, pixels.data() + y * frameStride, frameStride);
    };
    PngFilteredRows rows(plan.height, plan.RowBytes(), plan.PixelBytes(),
                         PngFiltersTried(false, plan.bitDepth, plan.width, plan.height), makeRow);
    if (i == 0) {
      IdatChunkSink imageData(out);
      if (!DeflatePngRows(rows, imageData)) return false;
    } else {
      IdatChunkSink frameData(out, sequence);
      if (!DeflatePngRows(rows, frameData)) return false;
    }
  }
  AppendPngChunk(out, Chunk("IEND"));
  return true;
}

}  // namespace

imaging::PixelKind PngStoredPixels(const CxImage& image) {
  if (image.GetFrameCount() > 1) return imaging::PixelKind::Colour;  // animations are RGBA
  return (Plan(image).colourType & kColourMask) != 0 ? imaging::PixelKind::Colour : imaging::PixelKind::Grey;
}

bool EncodePng(const CxImage& image, const EncodeExtras& extras, OutputBytes& out, std::string& error) {
  if (!RequirePicture(image, error)) return false;
  const size_t start = out.size();
  try {
    if (image.GetFrameCount() > 1 ? WriteAnimation(image, extras, out) : WriteFile(image, extras, Plan(image), out)) {
      return true;
    }
  } catch (const std::bad_alloc&) {
  }
  out.resize(start);
  error = "Out of memory while saving PNG file";
  return false;
}

}  // namespace codecs
