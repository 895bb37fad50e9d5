// quenvar-samples: writes reproducible sample pictures with our own encoders, for the
// demonstration run and the benchmarks.
//
//   quenvar-samples FOLDER COUNT WIDTHxHEIGHT FORMAT [photo|drawing] [SEED]
//
// FORMAT is an output format name (bmp, gif, jpg, png, tif...). Photos are 24-bit
// colour fields with soft shapes and grain; drawings are 8-bit pictures of flat shapes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/CommandLine.h"
#include "engine/EngineTables.h"
#include "imaging/CxImage.h"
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

// Low-frequency waves per channel, a few soft blobs and fine grain: close enough to a
// photograph for codecs and resampling to do realistic work.
CxImage MakePhoto(uint32_t width, uint32_t height, Random& random) {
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
      const double grain = double(random.Next() & 15) - 7.5;
      row[3 * x] = Clamp(colour[2] + grain);
      row[3 * x + 1] = Clamp(colour[1] + grain);
      row[3 * x + 2] = Clamp(colour[0] + grain);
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

int Usage() {
  std::fprintf(stderr, "usage: quenvar-samples FOLDER COUNT WIDTHxHEIGHT FORMAT [photo|drawing] [SEED]\n");
  return 2;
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
  const bool photo = argc < 6 || std::string(argv[5]) == "photo";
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
    CxImage picture = photo ? MakePhoto(width, height, random) : MakeDrawing(width, height, random);
    char name[64];
    std::snprintf(name, sizeof name, "%s%03d", photo ? "photo" : "drawing", i + 1);
    const std::wstring path = folder + L"/" + platform::FromUtf8(name) + entry.extension;
    if (!picture.Save(path, entry.typeCode)) {
      std::fprintf(stderr, "quenvar-samples: %s: %s\n", platform::ToUtf8(path).c_str(), picture.GetLastError());
      return 1;
    }
  }
  return 0;
}
