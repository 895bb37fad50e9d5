// Reduction of a photo to 8 bits the way a conversion does it: an octree palette fitted to
// the picture, then every pixel mapped to its nearest entry. Each iteration works on a
// fresh copy of the picture; the copying is not timed.
#include <benchmark/benchmark.h>

#include <array>

#include "BenchPictures.h"
#include "imaging/operations/Quantizer.h"

namespace {

bool QuantizeToEightBits(CxImage& image) {
  CQuantizer quantizer(256, 8);
  if (!quantizer.AddPicture(image.GetDIB())) return false;
  std::array<RgbQuad, CQuantizer::kPaletteSize> palette{};
  quantizer.FillPalette(palette);
  return image.DecreaseBpp(8, false, palette.data(), 256);
}

void BM_QuantizeAndDecreaseBpp(benchmark::State& state) {
  const CxImage photo = MakePhoto(3000, 2000);
  for (auto _ : state) {
    state.PauseTiming();
    CxImage image = photo;
    state.ResumeTiming();
    benchmark::DoNotOptimize(QuantizeToEightBits(image));
  }
  CountMegapixels(state, 3000ull * 2000);
}
BENCHMARK(BM_QuantizeAndDecreaseBpp)->Unit(benchmark::kMillisecond);

// The palette alone, to tell the quantizer's share from the nearest-entry mapping's.
void BM_QuantizePalette(benchmark::State& state) {
  const CxImage photo = MakePhoto(3000, 2000);
  for (auto _ : state) {
    CQuantizer quantizer(256, 8);
    benchmark::DoNotOptimize(quantizer.AddPicture(photo.GetDIB()));
    std::array<RgbQuad, CQuantizer::kPaletteSize> palette{};
    quantizer.FillPalette(palette);
    benchmark::DoNotOptimize(palette);
  }
  CountMegapixels(state, 3000ull * 2000);
}
BENCHMARK(BM_QuantizePalette)->Unit(benchmark::kMillisecond);

}  // namespace
