// png_write_bench PICTURE [RUNS]: loads one picture, then writes it as PNG in memory,
// RUNS times (default 3). Prints the least CPU time of a write, the memory the first
// write took beyond the loaded picture (the growth of the peak resident set, which
// Linux lets a process reset), the picture's own size in memory, and the file's size.
// One picture per process, so that no earlier write's memory is reused.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "imaging/picture/CxImage.h"
#include "imaging/formats/Codecs.h"
#include "platform/Strings.h"

namespace {

// A field of /proc/self/status, in kB.
long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

bool ResetPeakMemory() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: png_write_bench PICTURE [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  CxImage picture;
  if (!picture.Load(platform::FromUtf8(argv[1]))) {
    std::fprintf(stderr, "%s: %s\n", argv[1], picture.GetLastError());
    return 1;
  }
  double least = 0;
  long growthKb = -1;
  size_t bytes = 0;
  for (int run = 0; run < runs; ++run) {
    codecs::OutputBytes out;
    std::string error;
    const bool measureMemory = run == 0 && ResetPeakMemory();
    const long before = StatusKb("VmRSS");
    const double start = CpuSeconds();
    if (!codecs::EncodePng(picture, {}, out, error)) {
      std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
      return 1;
    }
    const double seconds = CpuSeconds() - start;
    if (measureMemory) growthKb = StatusKb("VmHWM") - before;
    least = run == 0 ? seconds : std::min(least, seconds);
    bytes = out.size();
  }
  std::printf("%.3f %.1f %.1f %zu\n", least, growthKb / 1024.0, picture.GetSize() / 1048576.0, bytes);
  return 0;
}
