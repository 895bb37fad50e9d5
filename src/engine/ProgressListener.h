#pragma once

// Told when a conversion run has ended: on the worker thread after the last file of a
// normal run, on the cancelling thread after a cancel. Implementations must be safe on
// either thread.
class ProgressListener {
 public:
  virtual ~ProgressListener() = default;
  virtual void OnFinished() = 0;
};
