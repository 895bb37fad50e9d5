#pragma once
// The thread's message loop. Each message is first offered to the registered filters
// (keyboard routing of the main window); what none takes is translated and dispatched.
#include <windows.h>

#include <vector>

namespace ui {

class MessageFilter {
 public:
  virtual ~MessageFilter() = default;
  // True when the message has been handled and must not be dispatched.
  virtual bool PreTranslateMessage(MSG& message) = 0;
};

class MessageLoop {
 public:
  void AddFilter(MessageFilter* filter);
  void RemoveFilter(MessageFilter* filter);

  // Offers the message to the filters, newest first.
  bool Filter(MSG& message);

  // Runs until WM_QUIT and returns its value.
  int Run();

 private:
  std::vector<MessageFilter*> filters_;
};

}  // namespace ui
