/*
 * Pumps the thread's messages until WM_QUIT and lets registered filters take a message before
 * dispatch; filters are kept as bare pointers, so each must be removed before it is destroyed.
 */
#include "ui/window/MessageLoop.h"

#include <algorithm>

namespace ui {

void MessageLoop::AddFilter(MessageFilter* filter) { filters_.push_back(filter); }

void MessageLoop::RemoveFilter(MessageFilter* filter) { std::erase(filters_, filter); }

bool MessageLoop::Filter(MSG& message) {
  // A filter may remove itself while it runs, so walk a copy.
  const std::vector<MessageFilter*> filters = filters_;
  return std::any_of(filters.rbegin(), filters.rend(),
                     [&message](MessageFilter* filter) { return filter->PreTranslateMessage(message); });
}

int MessageLoop::Run() {
  MSG message{};
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    // GetMessageW returns -1 on an error, which a plain test for non-zero would take for a
    // message.
    if (got == -1) return 0;
    if (!Filter(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

}  // namespace ui
