#pragma once
// Runs the real main window in this process and drives it through its messages. Each
// test starts from an empty registry key, with the file-manager launch replaced by a
// recorder.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "settings/SettingsStore.h"
#include "ui/MainFrame.h"
#include "ui/window/MessageLoop.h"

class QuenvarWindowTest : public ::testing::Test {
 public:
  // A path as a Windows user types it: every "/" turned into "\".
  static std::wstring Backslashed(std::wstring path);
  // A small 24-bit BMP, `width` x `height`, in colours that depend on `seed`.
  static std::string SampleBmp(int width, int height, int seed);

 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates and shows the main window as the program does.
  void Start(const std::wstring& commandLine = L"", int showCommand = SW_SHOWNORMAL);
  // Closes it as the close box does, then stops the worker.
  void Close();

  // Handles every message waiting now, through the loop's filters as the program does.
  void Pump();
  // Handles messages until `done` holds; false when it does not within 20 seconds.
  bool PumpUntil(const std::function<bool()>& done);
  // Posts a marker job behind every queued job and handles messages until it has run,
  // then waits for the files under way to be written.
  bool WaitForWorkerIdle();

  // Stored values, read back from the registry.
  static std::wstring StoredString(const std::wstring& name);
  static uint32_t StoredDword(const std::wstring& name, uint32_t fallback = 0xFFFFFFFF);
  static void StoreString(const std::wstring& name, const std::wstring& value);
  static void StoreDword(const std::wstring& name, uint32_t value);

  HWND Control(HWND dialog, int id) const { return GetDlgItem(dialog, id); }
  static std::wstring Text(HWND window);
  static bool Enabled(HWND window) { return IsWindowEnabled(window) != FALSE; }
  static bool Checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  static int Selection(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }
  // Selects an item of a drop-down list as the user does: the selection, then the
  // notification to its dialog.
  static void Choose(HWND combo, int index);
  static void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }
  // Runs `open`, which shows a modal box of that caption, and lets `work` handle the box
  // inside its modal loop (a timer runs there); false when no such box showed.
  static bool WorkInModalBox(const std::wstring& caption, const std::function<void()>& open,
                             const std::function<void(HWND)>& work);
  // The text of the box's last static control that has one (a message box's message).
  static std::wstring StaticText(HWND box);
  // The names of a list view with check boxes, all or the ticked ones, and a tick set on
  // or off as a click on the box does.
  static std::vector<std::wstring> ListItems(HWND list, bool tickedOnly = false);
  static void Tick(HWND list, const std::wstring& name, bool ticked = true);

  HWND Source() { return frame->View().Source().Handle(); }
  HWND Destination() { return frame->View().Destination().Handle(); }
  HWND Renaming() { return frame->View().Renaming().Handle(); }
  HWND Resizing() { return frame->View().Resizing().Handle(); }
  HWND Effects() { return frame->View().Effects().Handle(); }
  HWND Bar() { return frame->ControlBar().Handle(); }
  // The destination panel's "Also write:" list.
  HWND AlsoWrite();

  std::vector<std::wstring> OpenedFolders();

  ui::MessageLoop loop;
  std::unique_ptr<SettingsStore> store;
  std::unique_ptr<CMainFrame> frame;

 private:
  std::mutex openedLock_;
  std::vector<std::wstring> opened_;
};
