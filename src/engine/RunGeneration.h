#pragma once
// Tells the jobs of a cancelled run apart from those of the current one. Every run
// remembers the generation it was started in; a cancel moves the generation on, and a
// job of an older generation does nothing. This keeps a cancel that arrives while the
// listing still posts jobs from reviving the run.
#include <atomic>
#include <cstdint>

class RunGeneration {
 public:
  uint32_t Current() const { return value_.load(); }
  bool IsCurrent(uint32_t generation) const { return value_.load() == generation; }
  void Advance() { value_.fetch_add(1); }

 private:
  std::atomic<uint32_t> value_{0};
};
