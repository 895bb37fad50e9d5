#include "platform/CaseFold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace platform {

namespace {

struct FoldRun {
  uint32_t first;
  uint32_t last;
  int32_t offset;
  uint32_t step;
};

constexpr FoldRun kFoldRuns[] = {
#include "platform/CaseFoldTable.inc"
};

uint32_t Folded(uint32_t code) {
  // The runs are in code point order: the candidate is the last run that starts at or
  // before `code`.
  const FoldRun* next = std::upper_bound(std::begin(kFoldRuns), std::end(kFoldRuns), code,
                                         [](uint32_t c, const FoldRun& run) { return c < run.first; });
  if (next == std::begin(kFoldRuns)) return code;
  const FoldRun& run = *(next - 1);
  if (code > run.last || (code - run.first) % run.step != 0) return code;
  return static_cast<uint32_t>(static_cast<int32_t>(code) + run.offset);
}

}  // namespace

std::wstring CaseFolded(std::wstring_view text) {
  std::wstring folded(text);
  for (wchar_t& c : folded) c = static_cast<wchar_t>(Folded(static_cast<uint32_t>(c)));
  return folded;
}

}  // namespace platform
