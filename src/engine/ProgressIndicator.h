#pragma once
// The progress bar a conversion run drives. Calls are synchronous: the run waits until
// the bar has taken the value. The window sends its bar PBM_SETRANGE / PBM_SETPOS; the
// command-line converter draws a bar on the terminal.
#include <cstdint>

class ProgressIndicator {
 public:
  virtual ~ProgressIndicator() = default;
  virtual void SetRange(uint16_t minimum, uint16_t maximum) = 0;
  virtual void SetPosition(int position) = 0;
};
