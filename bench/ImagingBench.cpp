// Resampling and effects on photo-sized pictures. Each iteration works on a fresh copy
// of the picture; the copying is not timed.
#include <benchmark/benchmark.h>

#include "BenchPictures.h"

namespace {

template <typename Operation>
void RunOnCopies(benchmark::State& state, const CxImage& source, Operation operation) {
  for (auto _ : state) {
    state.PauseTiming();
    CxImage image = source;
    state.ResumeTiming();
    benchmark::DoNotOptimize(operation(image));
  }
}

// Area-averaging shrink, counted in source pixels.
void BM_ShrinkAreaAverage(benchmark::State& state) {
  const CxImage photo = MakePhoto(6000, 4000);
  RunOnCopies(state, photo, [](CxImage& image) { return image.Resample(1500, 1000); });
  CountMegapixels(state, 6000ull * 4000);
}
BENCHMARK(BM_ShrinkAreaAverage)->Unit(benchmark::kMillisecond);

// Bilinear enlargement, counted in destination pixels.
void BM_EnlargeBilinear(benchmark::State& state) {
  const CxImage photo = MakePhoto(1000, 750);
  RunOnCopies(state, photo, [](CxImage& image) { return image.Resample(2000, 1500); });
  CountMegapixels(state, 2000ull * 1500);
}
BENCHMARK(BM_EnlargeBilinear)->Unit(benchmark::kMillisecond);

const CxImage& EffectsPhoto() {
  static const CxImage photo = MakePhoto(3000, 2000);
  return photo;
}

void BM_GrayScale(benchmark::State& state) {
  RunOnCopies(state, EffectsPhoto(), [](CxImage& image) { return image.GrayScale(); });
  CountMegapixels(state, 3000ull * 2000);
}
BENCHMARK(BM_GrayScale)->Unit(benchmark::kMillisecond);

void BM_Negative(benchmark::State& state) {
  RunOnCopies(state, EffectsPhoto(), [](CxImage& image) { return image.Negative(); });
  CountMegapixels(state, 3000ull * 2000);
}
BENCHMARK(BM_Negative)->Unit(benchmark::kMillisecond);

void BM_HistogramNormalize(benchmark::State& state) {
  RunOnCopies(state, EffectsPhoto(), [](CxImage& image) { return image.HistogramNormalize(); });
  CountMegapixels(state, 3000ull * 2000);
}
BENCHMARK(BM_HistogramNormalize)->Unit(benchmark::kMillisecond);

// The nearest-entry search over the fixed 256-colour palette: every pixel of a photo.
void BM_DecreaseBppStandardPalette(benchmark::State& state) {
  RunOnCopies(state, EffectsPhoto(), [](CxImage& image) { return image.DecreaseBpp(8, false); });
  CountMegapixels(state, 3000ull * 2000);
}
BENCHMARK(BM_DecreaseBppStandardPalette)->Unit(benchmark::kMillisecond);

}  // namespace
