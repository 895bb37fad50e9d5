/*
 * Runs the main window inside the test process and plays the user by sending it messages. SetUp
 * clears the settings in the registry and diverts folder openings into a list; Start then builds a
 * store and a window, and TearDown takes them apart. A test may Close and Start again on the same
 * registry key to act out the next start. No message loop runs by itself, so tests must pump:
 * PumpUntil and WaitForWorkerIdle rest on Pump, while a modal box, which blocks its opener, is
 * worked from a timer.
 */
#include "QuenvarWindowTest.h"

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <atomic>

#include "engine/Job.h"
#include "platform/FileManager.h"
#include "settings/RegistryKey.h"
#include "settings/StoredSettings.h"
#include "ui/res/resource.h"

namespace {
// Milliseconds. This is the longest wait, not a delay: PumpUntil returns as soon as its condition
// holds.
constexpr DWORD kPatience = 20000;

// The modal box WorkInModalBox waits for and what is done in it.
std::wstring modalCaption;
// A timer without a window carries no data of its own, so the callback finds its task here. That
// allows one awaited box at a time.
std::function<void(HWND)> modalWork;
bool modalSeen = false;

// Called by the modal box's own message loop. Until the box exists it returns and the next tick
// tries again.
void CALLBACK WorkInModal(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowW(L"#32770", modalCaption.c_str());
  if (box == nullptr) return;
  // Stopped before the work starts, since that may pump messages and would otherwise be entered a
  // second time.
  KillTimer(nullptr, timer);
  modalSeen = true;
  modalWork(box);
}

// Marks that the worker got this far and wakes the window's thread.
class SignalJob : public Job {
 public:
  // Must be constructed on the window's thread, whose id is taken here; Run is called on the
  // worker.
  explicit SignalJob(std::shared_ptr<std::atomic<bool>> ran) : ran_(std::move(ran)), thread_(GetCurrentThreadId()) {}
  void Run() override {
    *ran_ = true;
    // Posted after the flag is set, so that PumpUntil, once awake, sees it.
    PostThreadMessageW(thread_, WM_NULL, 0, 0);
  }

 private:
  // Shared because the job may still run after WaitForWorkerIdle has given up and returned.
  std::shared_ptr<std::atomic<bool>> ran_;
  DWORD thread_;
};
}  // namespace

void QuenvarWindowTest::SetUp() {
  RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\" + kSettingsSubPath).c_str());
  platform::SetFileManagerLauncher([this](const std::wstring& path) {
    std::lock_guard guard(openedLock_);
    opened_.push_back(path);
  });
  // Done once per process, on the test thread, before any window needs these control classes.
  static bool initialised = [] {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  ASSERT_TRUE(initialised);
}

void QuenvarWindowTest::TearDown() {
  if (frame) {
    if (frame->Handle() != nullptr) DestroyWindow(frame->Handle());
    // The worker is stopped and the queue emptied while the frame still exists, so late messages
    // do not reach a deleted object.
    frame->StopWorker();
  }
  Pump();
  frame.reset();
  // The launcher holds a pointer to this fixture and must not outlive it.
  platform::SetFileManagerLauncher({});
  // What the closed window left behind (its quit message among it) must not reach the next test.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

void QuenvarWindowTest::Start(const std::wstring& commandLine, int showCommand) {
  store = std::make_unique<SettingsStore>();
  frame = std::make_unique<CMainFrame>(*store, loop, commandLine);
  ASSERT_TRUE(frame->Create());
  frame->RestorePlacement(showCommand);
  Pump();
}

void QuenvarWindowTest::Close() {
  // Sent, so the window has handled the close on return. The frame object stays until the next
  // Start or TearDown.
  SendMessageW(frame->Handle(), WM_CLOSE, 0, 0);
  frame->StopWorker();
  Pump();
}

void QuenvarWindowTest::Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // A closed window's quit message is dropped, so a test can start another one and go on
    // pumping.
    if (message.message == WM_QUIT) continue;
    if (!loop.Filter(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

bool QuenvarWindowTest::PumpUntil(const std::function<bool()>& done) {
  const DWORD start = GetTickCount();
  for (;;) {
    Pump();
    if (done()) return true;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32.
    const DWORD waited = GetTickCount() - start;
    if (waited >= kPatience) return false;
    // Wakes for any message, sent ones from the worker included.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kPatience - waited, QS_ALLINPUT);
  }
}

bool QuenvarWindowTest::WaitForWorkerIdle() {
  auto ran = std::make_shared<std::atomic<bool>>(false);
  frame->Processor().Post(2, new SignalJob(ran));
  if (!PumpUntil([&ran] { return ran->load(); })) return false;
  frame->ControlBar().FinishFilesUnderWay();
  return true;
}

std::wstring QuenvarWindowTest::StoredString(const std::wstring& name) {
  // The fallback tells a value that is absent from one stored as an empty string.
  return RegistryKey(kSettingsSubPath).ReadString(name, L"<missing>");
}

uint32_t QuenvarWindowTest::StoredDword(const std::wstring& name, uint32_t fallback) {
  return RegistryKey(kSettingsSubPath).ReadDword(name, fallback);
}

void QuenvarWindowTest::StoreString(const std::wstring& name, const std::wstring& value) {
  ASSERT_TRUE(RegistryKey(kSettingsSubPath).WriteString(name, value));
}

void QuenvarWindowTest::StoreDword(const std::wstring& name, uint32_t value) {
  ASSERT_TRUE(RegistryKey(kSettingsSubPath).WriteDword(name, value));
}

std::wstring QuenvarWindowTest::Backslashed(std::wstring path) {
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

std::string QuenvarWindowTest::SampleBmp(int width, int height, int seed) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
  const int stride = (width * 3 + 3) & ~3;
  const uint32_t pixelBytes = static_cast<uint32_t>(stride * height);
  std::string file(54 + pixelBytes, '\0');
  auto put32 = [&file](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  // One plane and 24 bits per pixel. Both are 16-bit fields whose high bytes stay zero from the
  // fill.
  file[26] = 1;
  file[28] = 24;
  put32(34, pixelBytes);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = 54 + static_cast<size_t>(y * stride + x * 3);
      // Bytes go blue, green, red, and larger values wrap at 256. Blue and red depend on the seed,
      // so seeds 0 and 1 give different pictures.
      file[at] = static_cast<char>(seed * 40 + x * 20);
      file[at + 1] = static_cast<char>(y * 30);
      file[at + 2] = static_cast<char>(255 - seed * 50);
    }
  }
  return file;
}

std::wstring QuenvarWindowTest::Text(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void QuenvarWindowTest::Choose(HWND combo, int index) {
  // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand.
  SendMessageW(combo, CB_SETCURSEL, index, 0);
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
}

std::vector<std::wstring> QuenvarWindowTest::ListItems(HWND list, bool tickedOnly) {
  std::vector<std::wstring> names;
  const int count = ListView_GetItemCount(list);
  for (int i = 0; i < count; ++i) {
    if (tickedOnly && !ListView_GetCheckState(list, i)) continue;
    wchar_t text[256] = L"";
    ListView_GetItemText(list, i, 0, text, 256);
    names.emplace_back(text);
  }
  return names;
}

void QuenvarWindowTest::Tick(HWND list, const std::wstring& name, bool ticked) {
  // Taken without the ticked filter, so that a position here equals the row in the list.
  const std::vector<std::wstring> names = ListItems(list);
  const auto found = std::find(names.begin(), names.end(), name);
  ASSERT_NE(found, names.end()) << "no such item";
  ListView_SetCheckState(list, static_cast<int>(found - names.begin()), ticked);
}

bool QuenvarWindowTest::WorkInModalBox(const std::wstring& caption, const std::function<void()>& open,
                                       const std::function<void(HWND)>& work) {
  modalCaption = caption;
  modalWork = work;
  modalSeen = false;
  // Must be set before `open`, which does not return until the box is closed.
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, WorkInModal);
  open();
  // A timer that never found its box would otherwise keep firing into later tests.
  if (!modalSeen) KillTimer(nullptr, timer);
  return modalSeen;
}

std::wstring QuenvarWindowTest::StaticText(HWND box) {
  std::wstring last;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[16] = L"";
    GetClassNameW(child, className, 16);
    const std::wstring text = Text(child);
    // Keeps the last static control with text, which passes over an icon without any.
    if (lstrcmpiW(className, L"Static") == 0 && !text.empty()) last = text;
  }
  return last;
}

HWND QuenvarWindowTest::AlsoWrite() { return Control(Destination(), IDC_ALSO_WRITE); }

std::vector<std::wstring> QuenvarWindowTest::OpenedFolders() {
  std::lock_guard guard(openedLock_);
  return opened_;
}
