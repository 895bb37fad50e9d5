#pragma once
// The control bar's progress bar as the run's progress indicator: range and position
// are sent to the bar's window, so the worker waits until the bar has taken them. A bar
// already destroyed (the program closing during a run) answers at once.
#include <windows.h>
#include <commctrl.h>

#include "engine/ProgressIndicator.h"

class ProgressBarIndicator : public ProgressIndicator {
 public:
  // `bar` is the control bar's member, read at every call.
  explicit ProgressBarIndicator(const HWND& bar) : bar_(bar) {}

  void SetRange(int minimum, int maximum) override { SendMessageW(bar_, PBM_SETRANGE32, minimum, maximum); }
  void SetPosition(int position) override { SendMessageW(bar_, PBM_SETPOS, position, 0); }

 private:
  const HWND& bar_;
};
