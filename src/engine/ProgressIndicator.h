#pragma once
// The progress bar a conversion run drives. Calls are synchronous: the run waits until
// the bar has taken the value. The window sends its bar PBM_SETRANGE32 / PBM_SETPOS; the
// command-line converter draws a bar on the terminal. Range and position are full counts:
// a folder may hold more files than 16 bits can count.
class ProgressIndicator {
 public:
  virtual ~ProgressIndicator() = default;
  virtual void SetRange(int minimum, int maximum) = 0;
  virtual void SetPosition(int position) = 0;
};
