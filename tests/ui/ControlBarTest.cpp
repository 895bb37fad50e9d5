// The control bar: what Convert stores before a run, a run to its end, Cancel and a close
// in the middle of one, a real conversion, one with the ticked presets written too and one
// whose outputs would meet, the About box and the keyboard routing.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "QuenvarWindowTest.h"
#include "TempFolder.h"
#include "imaging/picture/CxImage.h"
#include "platform/Files.h"
#include "platform/FolderListing.h"
#include "platform/Strings.h"
#include "settings/Presets.h"
#include "settings/RegistryKey.h"
#include "settings/StoredSettings.h"
#include "ui/ProgressBarIndicator.h"
#include "ui/res/resource.h"

namespace {

using ControlBarTest = QuenvarWindowTest;

// A source folder with `count` sample pictures a.bmp, b.bmp, ...
std::vector<std::wstring> FillSource(const TempFolder& source, int count) {
  // Names are single letters counted up from a, so count has to stay within 26. The index also
  // goes into the SampleBmp arguments, which makes them differ from file to file.
  std::vector<std::wstring> names;
  for (int i = 0; i < count; ++i) {
    names.push_back(std::wstring(1, static_cast<wchar_t>(L'a' + i)) + L".bmp");
    EXPECT_TRUE(platform::WriteWholeFileAtomically(source / names.back(), QuenvarWindowTest::SampleBmp(8 + i, 6, i)));
  }
  return names;
}

int BarPosition(HWND bar) { return static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)); }
// With FALSE, PBM_GETRANGE returns the high limit; with TRUE it returns the low one.
int BarMaximum(HWND bar) { return static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0)); }

TEST_F(ControlBarTest, ConvertWithTheSourceFolderStoresItAsDestinationForThatRunOnly) {
  Start();
  SetWindowTextW(Control(Source(), IDC_SOURCE_PATH), L"C:\\Photos");
  SetWindowTextW(Control(Destination(), IDC_DEST_PATH), L"C:\\Elsewhere");
  Click(Control(Destination(), IDC_USE_SOURCE_FOLDER));
  Click(Control(Bar(), IDC_CONVERT));
  // Stored before the run has begun.
  EXPECT_EQ(StoredString(keys::DestPath), L"C:\\Photos");
  EXPECT_EQ(StoredString(keys::SourcePath), L"C:\\Photos");
  EXPECT_EQ(StoredDword(keys::UseSourceFolder), 1u);
  for (int i = 0; i < CView::kPanelCount; ++i) EXPECT_EQ(StoredDword(keys::Panel(i)), 0u);
  // Convert is enabled again when the run ends, so the close below is not mixed up with a run
  // still going.
  ASSERT_TRUE(PumpUntil([this] { return Enabled(Control(Bar(), IDC_CONVERT)); }));

  // Closing stores the settings once more, now from the text still in the destination box, so
  // C:\Elsewhere replaces the path that was stored for the run.
  Close();
  EXPECT_EQ(StoredString(keys::DestPath), L"C:\\Elsewhere");
}

TEST_F(ControlBarTest, RunOfThreeFilesEndsWithTheBarFullAndConvertEnabled) {
  TempFolder source, destination;
  FillSource(source, 3);
  Start();
  SetWindowTextW(Control(Source(), IDC_SOURCE_PATH), Backslashed(source.Path()).c_str());
  SetWindowTextW(Control(Destination(), IDC_DEST_PATH), Backslashed(destination.Path()).c_str());
  Click(Control(Bar(), IDC_CONVERT));
  EXPECT_FALSE(Enabled(Control(Bar(), IDC_CONVERT)));
  EXPECT_TRUE(Enabled(Control(Bar(), IDC_CANCEL)));

  ASSERT_TRUE(PumpUntil([this] { return Enabled(Control(Bar(), IDC_CONVERT)); }));
  EXPECT_FALSE(Enabled(Control(Bar(), IDC_CANCEL)));
  HWND bar = Control(Bar(), IDC_PROGRESS);
  EXPECT_EQ(BarMaximum(bar), 3);
  EXPECT_EQ(BarPosition(bar), 3);
  // The buttons can change before the worker is done, as the cancel test shows, so the opened
  // folders are read only once it is idle.
  ASSERT_TRUE(WaitForWorkerIdle());
  // "Explore destination folder after completion" is on by default.
  EXPECT_EQ(OpenedFolders(), std::vector<std::wstring>{Backslashed(destination.Path())});
}

TEST_F(ControlBarTest, RealConversionWritesEveryPictureAndOpensNothingWhenAskedNotTo) {
  TempFolder source, destination;
  const std::vector<std::wstring> names = FillSource(source, 3);
  Start();
  SetWindowTextW(Control(Source(), IDC_SOURCE_PATH), Backslashed(source.Path()).c_str());
  // The out folder does not exist yet, so the run has to create it before it can write there.
  SetWindowTextW(Control(Destination(), IDC_DEST_PATH), Backslashed(destination / L"out").c_str());
  Choose(Control(Destination(), IDC_FORMAT), 4);  // "PNG files"
  SetWindowTextW(Control(Renaming(), IDC_RENAME_COMMAND), L"small_{name}.{ext}");
  // The option starts checked, so one click clears it. The assert stops the test here if that
  // default ever changes.
  Click(Control(Destination(), IDC_NAVIGATE_AFTER));
  ASSERT_FALSE(Checked(Control(Destination(), IDC_NAVIGATE_AFTER)));
  Click(Control(Bar(), IDC_CONVERT));
  ASSERT_TRUE(PumpUntil([this] { return Enabled(Control(Bar(), IDC_CONVERT)); }));
  ASSERT_TRUE(WaitForWorkerIdle());

  for (const std::wstring& name : names) {
    std::string written;
    // {ext} follows the chosen output format, not the source name: a.bmp becomes small_a.png.
    const std::wstring output = destination / (L"out/small_" + name.substr(0, 1) + L".png");
    ASSERT_TRUE(platform::ReadWholeFile(output, written)) << platform::FileExists(output);
    // A PNG file starts with the byte 0x89 and then the letters PNG, so the comparison begins at
    // index 1.
    EXPECT_EQ(written.substr(1, 3), "PNG");
  }
  EXPECT_TRUE(OpenedFolders().empty());
}

// The files of a folder, sorted; none when there is no such folder.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<platform::FolderEntry> entries;
  platform::ListFolder(folder, entries);
  std::vector<std::wstring> names;
  for (const platform::FolderEntry& entry : entries) {
    if (!entry.isFolder) names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ControlBarTest, ConvertWritesThePanelsSettingsAndEachTickedPresetIntoThePanelsDestination) {
  TempFolder source, destination;
  FillSource(source, 2);
  Start();
  SetWindowTextW(Control(Source(), IDC_SOURCE_PATH), Backslashed(source.Path()).c_str());
  SetWindowTextW(Control(Destination(), IDC_DEST_PATH), Backslashed(destination.Path()).c_str());
  Choose(Control(Bar(), IDC_PRESET), 3);  // "Phone photos to JPEG", which the panels then hold
  // Ticked as well, the shown preset is the first output and is not written twice.
  for (const wchar_t* preset : {L"Phone photos to JPEG", L"Web - AVIF 1920", L"Archive - JPEG XL lossless"}) {
    Tick(AlsoWrite(), preset);
  }
  Click(Control(Bar(), IDC_CONVERT));
  EXPECT_FALSE(Enabled(Control(Bar(), IDC_CONVERT)));
  ASSERT_TRUE(PumpUntil([this] { return Enabled(Control(Bar(), IDC_CONVERT)); }));
  ASSERT_TRUE(WaitForWorkerIdle());
  EXPECT_EQ(FilesIn(destination.Path()),
            (std::vector<std::wstring>{L"a.avif", L"a.jpg", L"a.jxl", L"b.avif", L"b.jpg", L"b.jxl"}));
  CxImage archived;
  ASSERT_TRUE(archived.Load(destination / L"b.jxl"));
  EXPECT_EQ(archived.GetType(), kImageJxl);
  EXPECT_EQ(StoredString(keys::AlsoWrite), L"Archive - JPEG XL lossless\\Phone photos to JPEG\\Web - AVIF 1920\\");
  EXPECT_EQ(StoredDword(keys::Format), 3u) << "the panels' settings stay the program's";
}

TEST_F(ControlBarTest, OutputsThatWouldWriteTheSameFilesAreRefusedWithTheReasonAndNothingIsWritten) {
  TempFolder source, destination;
  FillSource(source, 2);
  ASSERT_TRUE(PresetStore(kSettingsSubPath).Write(L"Mirrored", {{keys::Mirror, DwordValue(1)}}));
  Start();
  SetWindowTextW(Control(Source(), IDC_SOURCE_PATH), Backslashed(source.Path()).c_str());
  SetWindowTextW(Control(Destination(), IDC_DEST_PATH), Backslashed(destination / L"out").c_str());
  Tick(AlsoWrite(), L"Mirrored");
  std::wstring warning;
  ASSERT_TRUE(WorkInModalBox(
      L"Quenvar", [this] { Click(Control(Bar(), IDC_CONVERT)); },
      [&warning](HWND box) {
        warning = StaticText(box);
        SendMessageW(box, WM_COMMAND, IDOK, 0);
      }));
  const std::wstring named =
      L"These outputs cannot be written in one run:\n1. the panels' settings\n2. Mirrored\n\nThe outputs 1 and 2 ";
  EXPECT_EQ(warning.substr(0, named.size()), named);
  EXPECT_TRUE(Enabled(Control(Bar(), IDC_CONVERT)));
  EXPECT_FALSE(Enabled(Control(Bar(), IDC_CANCEL)));
  ASSERT_TRUE(WaitForWorkerIdle());
  EXPECT_FALSE(platform::FileExists(destination / L"out"));
  EXPECT_TRUE(OpenedFolders().empty());
}

TEST_F(ControlBarTest, BarTakesCountsPastSixteenBits) {
  Start();
  HWND bar = Control(Bar(), IDC_PROGRESS);
  // The window's side of a run's progress, as a run over 70,000 files drives it.
  ProgressBarIndicator indicator(bar);
  indicator.SetRange(0, 70000);
  indicator.SetPosition(0);
  EXPECT_EQ(BarMaximum(bar), 70000);
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
  // The positions lie on both sides of the 16-bit limit: cut to 16 bits, 65536 would read back as
  // 0 and 70000 as 4464.
  for (int position : {65535, 65536, 70000}) {
    indicator.SetPosition(position);
    EXPECT_EQ(BarPosition(bar), position);
  }
}

// Presses Cancel while the worker waits for the bar to show the file it has begun.
struct CancelAtPosition {
  int position;
  HWND cancel;
  bool pressed = false;
};

// Subclass procedure for the progress bar. The data argument is the address of a CancelAtPosition,
// which has to live for as long as the subclass is attached.
LRESULT CALLBACK CancelWhenReached(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR data) {
  auto* plan = reinterpret_cast<CancelAtPosition*>(data);
  // The bar takes the new position before Cancel is pressed. In the other order, Cancel would set
  // the bar back to 0 and this call would then overwrite that with the old position.
  const LRESULT result = DefSubclassProc(bar, message, wParam, lParam);
  if (message == PBM_SETPOS && static_cast<int>(wParam) == plan->position && !plan->pressed) {
    // Marked before the click, so a PBM_SETPOS that arrives while SendMessageW is still running
    // can't press Cancel a second time.
    plan->pressed = true;
    SendMessageW(plan->cancel, BM_CLICK, 0, 0);
  }
  return result;
}

TEST_F(ControlBarTest, CancelStopsAfterTheFileUnderWay) {
  TempFolder source, destination;
  FillSource(source, 5);
  Start();
  SetWindowTextW(Control(Source(), IDC_SOURCE_PATH), Backslashed(source.Path()).c_str());
  SetWindowTextW(Control(Destination(), IDC_DEST_PATH), Backslashed(destination.Path()).c_str());
  HWND bar = Control(Bar(), IDC_PROGRESS);
  // Position 2 is shown when the second of the five files begins, so Cancel comes while b.bmp is
  // under way.
  CancelAtPosition plan{2, Control(Bar(), IDC_CANCEL)};
  ASSERT_TRUE(SetWindowSubclass(bar, CancelWhenReached, 1, reinterpret_cast<DWORD_PTR>(&plan)));

  Click(Control(Bar(), IDC_CONVERT));
  ASSERT_TRUE(PumpUntil([&plan] { return plan.pressed; }));
  // The bar and the buttons change at once.
  EXPECT_EQ(BarPosition(bar), 0);
  EXPECT_TRUE(Enabled(Control(Bar(), IDC_CONVERT)));
  EXPECT_FALSE(Enabled(Control(Bar(), IDC_CANCEL)));
  // The files are looked for only after the worker is idle; until then b.bmp may still be
  // unfinished, and a further file could yet appear.
  ASSERT_TRUE(WaitForWorkerIdle());
  // The subclass holds the address of the local plan, so it is detached before plan goes out of
  // scope.
  RemoveWindowSubclass(bar, CancelWhenReached, 1);

  // The second file was under way and is finished; the rest are not converted.
  std::vector<std::wstring> written;
  for (const wchar_t* name : {L"a.bmp", L"b.bmp", L"c.bmp", L"d.bmp", L"e.bmp"}) {
    if (platform::FileExists(destination / name)) written.push_back(name);
  }
  EXPECT_EQ(written, (std::vector<std::wstring>{L"a.bmp", L"b.bmp"}));
  EXPECT_EQ(BarPosition(bar), 0);
  EXPECT_TRUE(OpenedFolders().empty());
}

// Closes the main window, from the window's own thread, once its bar has taken
// `position`: the file of that position has begun and the next cannot have.
struct CloseAtPosition {
  int position = 0;
  HWND bar = nullptr;
  HWND frame = nullptr;
  bool closed = false;
};
CloseAtPosition closePlan;

LRESULT CALLBACK CloseWhenReached(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->hwnd == closePlan.bar && sent->message == PBM_SETPOS &&
      static_cast<int>(sent->wParam) == closePlan.position && !closePlan.closed) {
    closePlan.closed = true;
    SendMessageW(closePlan.frame, WM_CLOSE, 0, 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(ControlBarTest, ClosingDuringARunFinishesTheFilesUnderWayAndBeginsNoOther) {
  TempFolder source, destination;
  FillSource(source, 8);
  StoreString(keys::SourcePath, Backslashed(source.Path()));
  StoreString(keys::DestPath, Backslashed(destination.Path()));
  StoreDword(keys::Format, 4);  // "PNG files"
  // Each picture grows to a large one, so that files are still under way at the close.
  StoreDword(keys::ResizeType, 2);  // "Exact Size"
  StoreDword(keys::Width, 2400);
  StoreDword(keys::Height, 2400);
  Start();
  closePlan = CloseAtPosition{2, Control(Bar(), IDC_PROGRESS), frame->Handle()};
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, CloseWhenReached, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  Click(Control(Bar(), IDC_CONVERT));
  const bool closed = PumpUntil([] { return closePlan.closed; });
  UnhookWindowsHookEx(hook);
  ASSERT_TRUE(closed);
  EXPECT_EQ(frame->Handle(), nullptr);
  // The files under way finish meanwhile; a run that went on would begin others.
  EXPECT_TRUE(PumpUntil([&destination] { return platform::FileExists(destination / L"b.png"); }));
  frame->StopWorker();

  // The two files begun are there, whole, and no other file began.
  const std::vector<std::wstring> written = FilesIn(destination.Path());
  EXPECT_EQ(written, (std::vector<std::wstring>{L"a.png", L"b.png"}));
  for (const std::wstring& name : written) {
    CxImage picture;
    EXPECT_TRUE(picture.Load(destination / name)) << platform::ToUtf8(name);
    EXPECT_EQ(picture.GetWidth(), 2400u) << platform::ToUtf8(name);
    EXPECT_EQ(picture.GetHeight(), 2400u) << platform::ToUtf8(name);
  }
}

TEST_F(ControlBarTest, AltAOpensTheAboutBox) {
  Start();
  SetFocus(Control(Bar(), IDC_CONVERT));
  MSG alt{};
  alt.hwnd = Control(Bar(), IDC_CONVERT);
  alt.message = WM_SYSCHAR;
  alt.wParam = L'a';
  alt.lParam = 1 << 29;  // Alt held
  std::wstring aboutText;
  ASSERT_TRUE(WorkInModalBox(L"About", [this, &alt] { EXPECT_TRUE(loop.Filter(alt)); }, [&aboutText](HWND about) {
    aboutText = StaticText(about);
    SendMessageW(about, WM_COMMAND, IDOK, 0);
  }));
  // The product line, then the maker's two notice lines, each after an empty line.
  EXPECT_EQ(aboutText.substr(0, 16), L"Quenvar v3.4\r\n\r\n");
  EXPECT_EQ(std::count(aboutText.begin(), aboutText.end(), L'\n'), 4);
}

// Offers a key to the window's filter as the message loop does; true when it took it.
bool Press(ui::MessageLoop& loop, HWND target, WPARAM key) {
  MSG message{};
  message.hwnd = target;
  message.message = WM_KEYDOWN;
  message.wParam = key;
  message.lParam = 1;
  // A key the filter takes must not be dispatched as well, or the focused control would act on it
  // a second time.
  if (loop.Filter(message)) return true;
  TranslateMessage(&message);
  DispatchMessageW(&message);
  return false;
}

TEST_F(ControlBarTest, TabMovesAmongTheBarButtons) {
  Start();
  HWND about = Control(Bar(), ID_APP_ABOUT);
  HWND saveAs = Control(Bar(), IDC_PRESET_SAVE);
  SetForegroundWindow(frame->Handle());
  SetFocus(about);
  EXPECT_TRUE(Press(loop, about, VK_TAB));
  EXPECT_EQ(GetFocus(), Control(Bar(), IDC_PRESET));
  // Delete and Cancel are disabled at first.
  SetFocus(saveAs);
  EXPECT_TRUE(Press(loop, saveAs, VK_TAB));
  EXPECT_EQ(GetFocus(), Control(Bar(), IDC_CONVERT));

  EnableWindow(Control(Bar(), IDC_CANCEL), TRUE);
  SetFocus(saveAs);
  EXPECT_TRUE(Press(loop, saveAs, VK_TAB));
  EXPECT_EQ(GetFocus(), Control(Bar(), IDC_CANCEL));
}

TEST_F(ControlBarTest, EditingKeysReachTheFocusedBox) {
  Start();
  HWND box = Control(Source(), IDC_SOURCE_PATH);
  SetForegroundWindow(frame->Handle());
  SetFocus(box);
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  // The high bit marks a key as held. The messages made by Press don't change the key state, so
  // Ctrl has to be set here for the letters to count as shortcuts.
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);

  struct Step {
    int selectionStart, selectionEnd;
    WPARAM key;
    const wchar_t* result;
  };
  SetWindowTextW(box, L"C:\\Photos");
  // The steps share one box and the clipboard, so their order matters: the paste needs the copy,
  // and the undo needs the paste. A start of -1 puts the caret at the end, while 0 with an end of
  // -1 selects the whole text.
  const Step steps[] = {
      {0, -1, 'C', L"C:\\Photos"},                 // copy
      {-1, -1, 'V', L"C:\\PhotosC:\\Photos"},     // paste at the end
      {-1, -1, 'Z', L"C:\\Photos"},                 // undo the paste
      {0, 3, 'X', L"Photos"},                       // cut
  };
  for (const Step& step : steps) {
    if (step.selectionStart >= 0) {
      SendMessageW(box, EM_SETSEL, step.selectionStart, step.selectionEnd);
    } else {
      SendMessageW(box, EM_SETSEL, GetWindowTextLengthW(box), GetWindowTextLengthW(box));
    }
    EXPECT_FALSE(Press(loop, box, step.key)) << static_cast<char>(step.key);
    // TranslateMessage posts its WM_CHAR to the queue instead of sending it, so the queue is
    // emptied before the text is compared.
    Pump();
    EXPECT_EQ(Text(box), step.result) << static_cast<char>(step.key);
  }
  // The document keys are still taken by the window's accelerators.
  EXPECT_TRUE(Press(loop, box, 'N'));

  // The key state belongs to the thread, so Ctrl would otherwise still count as held in later
  // tests.
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
}

}  // namespace
