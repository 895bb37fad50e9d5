/*
 * Checks the splitting of rows into bands that run in parallel, with the band height forced so
 * that even small row counts are split. Counters shared by the bands show that each row runs once,
 * and that a band's exception reaches the caller only after the other bands end.
 */
#include "imaging/picture/RowBands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(RowBands, EveryRowRunsOnceFromSeveralCallersAtOnce) {
  const imaging::ForcedRowBands bands(3);
  constexpr uint32_t kRows = 100;
  std::vector<std::thread> callers;
  std::vector<std::vector<std::atomic<int>>> runs(4);
  // Atomics can be neither copied nor moved, so each list is built at full length and moved in
  // whole.
  for (auto& rows : runs) rows = std::vector<std::atomic<int>>(kRows);
  for (auto& rows : runs) {
    callers.emplace_back([&rows] {
      imaging::ForEachRowBand(kRows, 1, [&rows](uint32_t first, uint32_t end) {
        EXPECT_LT(first, end);
        EXPECT_LE(end - first, 3u);
        for (uint32_t row = first; row < end; ++row) ++rows[row];
      });
    });
  }
  for (std::thread& caller : callers) caller.join();
  for (const auto& rows : runs) {
    for (uint32_t row = 0; row < kRows; ++row) EXPECT_EQ(rows[row].load(), 1) << row;
  }
}

TEST(RowBands, ABandsFailureReachesTheCallerAfterTheOthersEnd) {
  const imaging::ForcedRowBands bands(1);
  std::atomic<int> running = 0;
  std::atomic<int> ranAfterReturn = 0;
  std::atomic<bool> returned = false;
  EXPECT_THROW(imaging::ForEachRowBand(64, 1,
                                       [&](uint32_t first, uint32_t) {
                                         ++running;
                                         // Counts a band that starts after the call has thrown,
                                         // when the locals captured by reference might already be
                                         // gone.
                                         if (returned) ++ranAfterReturn;
                                         if (first == 5) throw std::runtime_error("band 5");
                                         --running;
                                       }),
               std::runtime_error);
  returned = true;
  // The band that threw never counted itself out; every other band had ended.
  EXPECT_EQ(running.load(), 1);
  EXPECT_EQ(ranAfterReturn.load(), 0);
}

}  // namespace
