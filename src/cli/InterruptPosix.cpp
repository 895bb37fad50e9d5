#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "cli/Interrupt.h"

// SIGINT is blocked in every thread and taken by one thread that waits for it with
// sigwait, so the cancel runs as ordinary code rather than inside a signal handler.
// The watch must start before any other thread, which then inherits the mask.
namespace {
std::thread waiter;
std::atomic<bool> watching{false};
sigset_t previousMask;
}  // namespace

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt) {
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  pthread_sigmask(SIG_BLOCK, &interrupt, &previousMask);
  watching = true;
  waiter = std::thread([interrupt, onInterrupt = std::move(onInterrupt)] {
    for (;;) {
      int signal = 0;
      if (sigwait(&interrupt, &signal) != 0) continue;
      if (!watching) return;
      onInterrupt();
    }
  });
}

InterruptWatch::~InterruptWatch() {
  watching = false;
  pthread_kill(waiter.native_handle(), SIGINT);
  waiter.join();
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
}
