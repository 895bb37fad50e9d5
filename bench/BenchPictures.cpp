/*
 * Computes the benchmarks' source picture pixel by pixel and turns a pixel count into a throughput
 * counter. The noise starts from a fixed seed, so equal sizes give equal pictures in every run.
 */
#include "BenchPictures.h"

#include <algorithm>
#include <cmath>

CxImage MakePhoto(uint32_t width, uint32_t height) {
  CxImage image;
  if (!image.Create(width, height, 24)) return image;
  uint32_t noise = 0x9E3779B9u;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* pixel = image.GetBits(y);
    const double fy = static_cast<double>(y) / height;
    for (uint32_t x = 0; x < width; ++x, pixel += 3) {
      const double fx = static_cast<double>(x) / width;
      // A xorshift step: a nonzero state never turns into zero, so the noise cannot die out.
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      // The remainder 0 to 8 becomes -4 to 4, added alike to all three channels.
      const int jitter = static_cast<int>(noise % 9) - 4;
      const double red = 128 + 100 * std::sin(3.1 * fx + 1.7 * fy);
      const double green = 120 + 90 * std::cos(2.3 * fx - 2.9 * fy);
      const double blue = 110 + 80 * std::sin(4.7 * fx * fy + 0.5);
      pixel[0] = static_cast<uint8_t>(std::clamp(static_cast<int>(blue) + jitter, 0, 255));
      pixel[1] = static_cast<uint8_t>(std::clamp(static_cast<int>(green) + jitter, 0, 255));
      pixel[2] = static_cast<uint8_t>(std::clamp(static_cast<int>(red) + jitter, 0, 255));
    }
  }
  return image;
}

void CountMegapixels(benchmark::State& state, uint64_t pixels) {
  // The library multiplies this per-iteration value by the iteration count, then divides by the
  // elapsed time.
  state.counters["MP/s"] = benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
