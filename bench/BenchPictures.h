#pragma once
// Pictures for the benchmarks, generated in code so no files are needed.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "imaging/picture/CxImage.h"

// A 24-bit picture that looks like a photograph to the operations: smooth colour
// gradients with a little noise, so neighbouring pixels are close but rarely equal.
CxImage MakePhoto(uint32_t width, uint32_t height);

// Reports `pixels` per iteration as megapixels per second ("MP/s").
void CountMegapixels(benchmark::State& state, uint64_t pixels);
