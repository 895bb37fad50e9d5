// quenvar-samples: writes reproducible sample pictures with our own encoders, for the
// demonstration run and the benchmarks.
//
//   quenvar-samples FOLDER COUNT WIDTHxHEIGHT FORMAT [KIND] [SEED]
//
// FORMAT is an output format name (bmp, gif, jpg, png, tif...). KIND is one of
//   photo    24-bit colour fields with soft shapes and grain (the default)
//   smooth   the same with faint grain, like a phone camera's denoised picture
//   noisy    the same with strong grain of its own in every channel, like a camera at
//            high sensitivity
//   drawing  8-bit pictures of flat shapes
//   screen   24-bit screenshots: windows with title bars, lines of text, icons
//   palette  smooth photos reduced to 256 colours as the conversion does it: a fitted
//            palette and the nearest entry for every pixel
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/CommandLine.h"
#include "engine/EngineTables.h"
#include "imaging/picture/CxImage.h"
#include "imaging/operations/Quantizer.h"
#include "platform/Files.h"
#include "platform/Strings.h"

namespace {

class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  double Unit() { return (Next() & 0xFFFFFF) / double(0x1000000); }

 private:
  uint32_t state_;
};

uint8_t Clamp(double value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// A photo's grain: one value of `shared` levels added alike to the three channels, and
// one of `own` levels drawn for each channel apart (none when 0).
struct Grain {
  uint32_t shared;
  uint32_t own;
};

double GrainValue(uint32_t levels, Random& random) { return double(random.Next() % levels) - (levels - 1) / 2.0; }

// Low-frequency waves per channel, a few soft blobs and grain: close enough to a
// photograph for codecs and resampling to do realistic work.
CxImage MakePhoto(uint32_t width, uint32_t height, Grain grain, Random& random) {
  CxImage picture;
  if (!picture.Create(width, height, 24)) return picture;
  double wave[3][4];
  for (auto& channel : wave) {
    for (double& value : channel) value = random.Unit();
  }
  struct Blob {
    double x, y, radius, strength[3];
  } blobs[6];
  for (Blob& blob : blobs) {
    blob = {random.Unit() * width, random.Unit() * height, (0.05 + random.Unit() * 0.2) * width,
            {random.Unit() * 160 - 80, random.Unit() * 160 - 80, random.Unit() * 160 - 80}};
  }
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = picture.GetBits(y);
    const double v = double(y) / height;
    for (uint32_t x = 0; x < width; ++x) {
      const double u = double(x) / width;
      double colour[3];
      for (int c = 0; c < 3; ++c) {
        colour[c] = 128 + 70 * std::sin(6.0 * wave[c][0] * u + 4.0 * wave[c][1] * v + 6.28 * wave[c][2]) +
                    30 * std::cos(9.0 * wave[c][3] * (u - v));
      }
      for (const Blob& blob : blobs) {
        const double dx = x - blob.x;
        const double dy = y - blob.y;
        const double weight = std::exp(-(dx * dx + dy * dy) / (blob.radius * blob.radius));
        for (int c = 0; c < 3; ++c) colour[c] += blob.strength[c] * weight;
      }
      const double shared = GrainValue(grain.shared, random);
      for (int c = 0; c < 3; ++c) {
        const double own = grain.own > 0 ? GrainValue(grain.own, random) : 0;
        row[3 * x + 2 - c] = Clamp(colour[c] + shared + own);
      }
    }
  }
  return picture;
}

// Flat rectangles and discs in a 256-colour palette.
CxImage MakeDrawing(uint32_t width, uint32_t height, Random& random) {
  CxImage picture;
  if (!picture.Create(width, height, 8)) return picture;
  for (uint32_t i = 0; i < 256; ++i) {
    picture.SetPaletteColor(static_cast<uint8_t>(i), {static_cast<uint8_t>(random.Next()),
                                                      static_cast<uint8_t>(random.Next()),
                                                      static_cast<uint8_t>(random.Next()), 0});
  }
  for (uint32_t y = 0; y < height; ++y) std::fill_n(picture.GetBits(y), width, uint8_t{0});
  for (int shape = 0; shape < 40; ++shape) {
    const int64_t cx = random.Next() % width;
    const int64_t cy = random.Next() % height;
    const int64_t size = 4 + random.Next() % (width / 4 + 1);
    const uint8_t index = static_cast<uint8_t>(random.Next());
    const bool disc = random.Next() & 1;
    for (int64_t y = std::max<int64_t>(0, cy - size); y < std::min<int64_t>(height, cy + size); ++y) {
      for (int64_t x = std::max<int64_t>(0, cx - size); x < std::min<int64_t>(width, cx + size); ++x) {
        if (!disc || (x - cx) * (x - cx) + (y - cy) * (y - cy) <= size * size) picture.SetPixelIndex(x, y, index);
      }
    }
  }
  return picture;
}

// A screenshot: a gradient desktop with overlapping windows, each with a frame, a title
// bar, a toolbar of icons and lines of anti-aliased text set in one small font, so the
// same glyphs and icons recur as they do on a real screen.
class ScreenPainter {
 public:
  ScreenPainter(CxImage& picture, Random& random) : picture_(picture), random_(random) {
    for (uint8_t& coverage : font_) coverage = 0;
    for (int glyph = 0; glyph < kGlyphs; ++glyph) DrawGlyphStrokes(glyph);
    for (RgbQuad& colour : icons_) colour = RandomColour();
  }

  void Desktop() {
    for (uint32_t y = 0; y < picture_.GetHeight(); ++y) {
      const auto shade = static_cast<uint8_t>(40 + 120 * y / picture_.GetHeight());
      Fill(0, y, picture_.GetWidth(), 1, {shade, static_cast<uint8_t>(shade / 2 + 30), 20, 0});
    }
  }

  void Window() {
    const uint32_t width = picture_.GetWidth();
    const uint32_t height = picture_.GetHeight();
    const uint32_t w = width / 3 + random_.Next() % (width / 2);
    const uint32_t h = height / 3 + random_.Next() % (height / 2);
    const uint32_t left = random_.Next() % (width - w + 1);
    const uint32_t top = random_.Next() % (height - h + 1);
    if (w < 60 || h < kTitleHeight + 4) return;
    Fill(left, top, w, h, {90, 90, 90, 0});
    const RgbQuad title = RandomColour();
    for (uint32_t x = 1; x + 1 < w; ++x) {
      const auto fade = static_cast<uint8_t>(255 * x / w);
      Fill(left + x, top + 1, 1, kTitleHeight, {static_cast<uint8_t>(title.blue + (255 - title.blue) * fade / 255),
                                                static_cast<uint8_t>(title.green + (255 - title.green) * fade / 255),
                                                static_cast<uint8_t>(title.red + (255 - title.red) * fade / 255), 0});
    }
    Text(left + 8, top + 7, w / 3, {255, 255, 255, 0}, title);
    const RgbQuad paper = random_.Next() % 2 ? RgbQuad{255, 255, 255, 0} : RgbQuad{240, 240, 240, 0};
    Fill(left + 1, top + 1 + kTitleHeight, w - 2, h - 2 - kTitleHeight, paper);
    for (uint32_t x = left + 6; x + kIconSide + 6 < left + w / 2; x += kIconSide + 6) {
      Icon(random_.Next() % kIcons, x, top + kTitleHeight + 5);
    }
    const RgbQuad ink = random_.Next() % 3 ? RgbQuad{30, 30, 30, 0} : RgbQuad{190, 70, 0, 0};
    for (uint32_t y = top + kTitleHeight + kIconSide + 14; y + kLineHeight + 2 < top + h; y += kLineHeight) {
      Text(left + 10, y, w - 20 - random_.Next() % (w / 2 - 20), ink, paper);
    }
  }

 private:
  static constexpr int kGlyphWidth = 7;
  static constexpr int kGlyphHeight = 11;
  static constexpr int kGlyphs = 64;
  static constexpr int kIcons = 12;
  static constexpr uint32_t kIconSide = 24;
  static constexpr uint32_t kTitleHeight = 24;
  static constexpr uint32_t kLineHeight = 16;

  RgbQuad RandomColour() {
    const uint32_t bits = random_.Next();
    return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16), 0};
  }

  // Two to four strokes, full coverage (3) on the stroke and a quarter at its sides.
  void DrawGlyphStrokes(int glyph) {
    uint8_t* cells = &font_[glyph * kGlyphWidth * kGlyphHeight];
    const int strokes = 2 + random_.Next() % 3;
    for (int stroke = 0; stroke < strokes; ++stroke) {
      const bool vertical = random_.Next() % 2;
      const int at = 1 + random_.Next() % ((vertical ? kGlyphWidth : kGlyphHeight) - 2);
      const int from = 2 + random_.Next() % 3;
      const int to = (vertical ? kGlyphHeight : kGlyphWidth) - 1 - random_.Next() % 2;
      for (int along = from; along < to; ++along) {
        for (int side = -1; side <= 1; ++side) {
          const int x = vertical ? at + side : along;
          const int y = vertical ? along : at + side;
          uint8_t& cell = cells[y * kGlyphWidth + x];
          cell = std::max<uint8_t>(cell, side == 0 ? 3 : 1);
        }
      }
    }
  }

  void Put(uint32_t x, uint32_t y, RgbQuad colour) {
    if (x >= picture_.GetWidth() || y >= picture_.GetHeight()) return;
    uint8_t* pixel = picture_.GetBits(picture_.GetHeight() - 1 - y) + 3 * x;
    pixel[0] = colour.blue;
    pixel[1] = colour.green;
    pixel[2] = colour.red;
  }

  void Fill(uint32_t left, uint32_t top, uint32_t w, uint32_t h, RgbQuad colour) {
    for (uint32_t y = top; y < top + h; ++y) {
      for (uint32_t x = left; x < left + w; ++x) Put(x, y, colour);
    }
  }

  // Words of two to nine glyphs on `paper`, up to `length` pixels long.
  void Text(uint32_t left, uint32_t top, uint32_t length, RgbQuad ink, RgbQuad paper) {
    uint32_t x = left;
    while (x + 10 * kGlyphWidth < left + length) {
      const int letters = 2 + random_.Next() % 8;
      for (int letter = 0; letter < letters; ++letter, x += kGlyphWidth) Glyph(random_.Next() % kGlyphs, x, top, ink, paper);
      x += kGlyphWidth / 2 + 1;
    }
  }

  void Glyph(int glyph, uint32_t left, uint32_t top, RgbQuad ink, RgbQuad paper) {
    const uint8_t* cells = &font_[glyph * kGlyphWidth * kGlyphHeight];
    for (int y = 0; y < kGlyphHeight; ++y) {
      for (int x = 0; x < kGlyphWidth; ++x) {
        const int coverage = cells[y * kGlyphWidth + x];
        if (coverage == 0) continue;
        const auto mix = [coverage](uint8_t from, uint8_t to) { return static_cast<uint8_t>(from + (to - from) * coverage / 3); };
        Put(left + x, top + y, {mix(paper.blue, ink.blue), mix(paper.green, ink.green), mix(paper.red, ink.red), 0});
      }
    }
  }

  // Icons are blocks of 6 x 6 pixels in colours of their own.
  void Icon(int icon, uint32_t left, uint32_t top) {
    for (uint32_t block = 0; block < 16; ++block) {
      Fill(left + block % 4 * 6, top + block / 4 * 6, 6, 6, icons_[(icon * 5 + block * 7) % kIcons]);
    }
  }

  CxImage& picture_;
  Random& random_;
  std::array<uint8_t, kGlyphs * kGlyphWidth * kGlyphHeight> font_;
  std::array<RgbQuad, kIcons> icons_;
};

CxImage MakeScreen(uint32_t width, uint32_t height, Random& random) {
  CxImage picture;
  if (!picture.Create(width, height, 24)) return picture;
  ScreenPainter painter(picture, random);
  painter.Desktop();
  for (int window = 0; window < 6; ++window) painter.Window();
  return picture;
}

int Usage() {
  std::fprintf(stderr,
               "usage: quenvar-samples FOLDER COUNT WIDTHxHEIGHT FORMAT [photo|smooth|noisy|drawing|screen|palette] "
               "[SEED]\n");
  return 2;
}

CxImage MakePicture(const std::string& kind, uint32_t width, uint32_t height, Random& random) {
  if (kind == "photo") return MakePhoto(width, height, {16, 0}, random);
  if (kind == "smooth") return MakePhoto(width, height, {5, 3}, random);
  if (kind == "noisy") return MakePhoto(width, height, {8, 21}, random);
  if (kind == "drawing") return MakeDrawing(width, height, random);
  if (kind == "screen") return MakeScreen(width, height, random);
  CxImage picture = MakePhoto(width, height, {5, 3}, random);
  CQuantizer quantizer(CQuantizer::kPaletteSize, 8);
  quantizer.AddPicture(picture.GetDIB());
  std::array<RgbQuad, CQuantizer::kPaletteSize> palette{};
  quantizer.FillPalette(palette);
  picture.DecreaseBpp(8, false, palette.data(), CQuantizer::kPaletteSize);
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 7) return Usage();
  const std::wstring folder = platform::FromUtf8(argv[1]);
  const int count = std::atoi(argv[2]);
  unsigned width = 0;
  unsigned height = 0;
  if (std::sscanf(argv[3], "%ux%u", &width, &height) != 2 || count <= 0) return Usage();
  const std::wstring formatName = platform::FromUtf8(argv[4]);
  const std::string kind = argc > 5 ? argv[5] : "photo";
  const char* const kinds[] = {"photo", "smooth", "noisy", "drawing", "screen", "palette"};
  if (std::find(std::begin(kinds), std::end(kinds), kind) == std::end(kinds)) return Usage();
  const uint32_t seed = argc > 6 ? static_cast<uint32_t>(std::strtoul(argv[6], nullptr, 10)) : 1;

  const FormatTable& table = GetEngineTables().formats;
  int32_t format = 1;
  while (format < table.Count() && FormatName(format) != formatName) ++format;
  if (format >= table.Count()) return Usage();
  const FormatEntry& entry = *table.At(format);

  if (!platform::CreateFolderWithParents(folder)) {
    std::fprintf(stderr, "quenvar-samples: cannot create %s\n", argv[1]);
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    Random random(seed * 7919u + static_cast<uint32_t>(i));
    CxImage picture = MakePicture(kind, width, height, random);
    char name[64];
    std::snprintf(name, sizeof name, "%s%03d", kind.c_str(), i + 1);
    const std::wstring path = folder + L"/" + platform::FromUtf8(name) + entry.extension;
    if (!picture.Save(path, entry.typeCode)) {
      std::fprintf(stderr, "quenvar-samples: %s: %s\n", platform::ToUtf8(path).c_str(), picture.GetLastError());
      return 1;
    }
  }
  return 0;
}
