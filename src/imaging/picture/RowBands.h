#pragma once
// Work on a picture's rows, split into bands that helper threads take while cores are
// idle. The helpers are shared by the whole program: a thread that works on a file of
// its own counts itself busy (BusyWithFile), and the helpers together never make more
// threads busy than the program may use cores. The thread that asks for the work always
// takes bands itself, so the work ends even when no helper is free. Each band must
// compute its rows exactly as one pass over all rows would: the result is the same
// whichever threads take which bands.
#include <cstdint>
#include <functional>

namespace imaging {

// Runs work(first, end) over the rows [0, rows) in bands, in any order and on any
// threads, and returns once every band has run. `rowBytes` (about what one row costs)
// decides whether the work is worth splitting; a small picture is one band. An exception
// that a band throws is thrown again here once the other bands have ended.
void ForEachRowBand(uint32_t rows, uint64_t rowBytes, const std::function<void(uint32_t first, uint32_t end)>& work);

// While it lives, the thread that made it counts as busy with a file of its own, so
// that the helpers leave its core to it.
class BusyWithFile {
 public:
  BusyWithFile();
  ~BusyWithFile();
  BusyWithFile(const BusyWithFile&) = delete;
  BusyWithFile& operator=(const BusyWithFile&) = delete;
};

// For tests: while it lives, bands of `rows` rows whatever the picture's size, with the
// helpers joining whatever else is busy.
class ForcedRowBands {
 public:
  explicit ForcedRowBands(uint32_t rows);
  ~ForcedRowBands();
  ForcedRowBands(const ForcedRowBands&) = delete;
  ForcedRowBands& operator=(const ForcedRowBands&) = delete;
};

}  // namespace imaging
