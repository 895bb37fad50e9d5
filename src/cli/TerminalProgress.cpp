/*
 * Redraws the bar on every new position, while a new range only takes effect at the next one. One
 * lock covers the numbers and the drawing, so calls from different threads cannot mix their
 * output.
 */
#include "cli/TerminalProgress.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
constexpr int kBarWidth = 30;
}

TerminalProgress::TerminalProgress(std::ostream& stream, bool enabled)
    : stream_(stream), enabled_(enabled), start_(std::chrono::steady_clock::now()) {}

void TerminalProgress::SetRange(int, int maximum) {
  if (!enabled_) return;
  std::lock_guard guard(lock_);
  maximum_ = maximum;
}

void TerminalProgress::SetPosition(int position) {
  if (!enabled_) return;
  std::lock_guard guard(lock_);
  position_ = position;
  Draw();
}

void TerminalProgress::Clear() {
  if (!enabled_) return;
  std::lock_guard guard(lock_);
  // With no bar on screen nothing is written, so the erase codes cannot wipe other text on the
  // current line.
  if (!shown_) return;
  stream_ << "\r\033[K" << std::flush;
  shown_ = false;
}

void TerminalProgress::Draw() {
  // Position 5 of 20 gives 5 * 30 / 20 = 7 marks and 23 dashes. A maximum of 0 draws an empty bar
  // instead of dividing by zero.
  const int filled = maximum_ > 0 ? std::clamp(position_ * kBarWidth / maximum_, 0, kBarWidth) : 0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  char line[128];
  std::snprintf(line, sizeof line, "\r[%s%s] %d/%d  %.1f s\033[K", std::string(filled, '#').c_str(),
                std::string(kBarWidth - filled, '-').c_str(), position_, maximum_, seconds);
  stream_ << line << std::flush;
  shown_ = true;
}
