// The main window: start-up from an empty or a prepared registry, layout and size
// limits, the command-line path, and what closing stores.
#include <windows.h>
#include <commctrl.h>

#include <utility>

#include "QuenvarWindowTest.h"
#include "TempFolder.h"
#include "platform/Files.h"
#include "settings/RegistryKey.h"
#include "settings/StoredSettings.h"
#include "settings/WindowPlacement.h"
#include "ui/res/resource.h"

namespace {

using MainWindowTest = QuenvarWindowTest;

// Gives screen coordinates of the outer window, borders included. The rectangle starts zeroed, so
// a failed call yields an empty one instead of stray values.
RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// Outer height in pixels. The bottom edge of a RECT is exclusive, so the plain difference is the
// height: top 60 and bottom 560 give 500.
int Height(HWND window) {
  const RECT rect = WindowRect(window);
  return rect.bottom - rect.top;
}

// Nothing is stored before Start(), so each expectation here is a built-in default. A changed
// default has to be changed here as well.
TEST_F(MainWindowTest, FirstStartShowsTheDefaults) {
  Start();
  EXPECT_EQ(Text(frame->Handle()), L"Quenvar");
  for (int i = 0; i < CView::kPanelCount; ++i) EXPECT_TRUE(frame->View().IsPanelExpanded(i)) << "panel " << i;
  // PanelRect(i, true) is the caption strip of a panel and PanelRect(i, false) its body. The first
  // strip begins one vertical margin below the top of the view.
  EXPECT_EQ(frame->View().PanelRect(0, true).top, CCollapsiblePanelImpl::kMarginY);

  EXPECT_EQ(Text(Control(Source(), IDC_SOURCE_PATH)), L"");
  EXPECT_EQ(Text(Control(Renaming(), IDC_RENAME_COMMAND)), L"{name}.{ext}");
  EXPECT_FALSE(Checked(Control(Renaming(), IDC_UPPERCASE)));
  EXPECT_TRUE(Checked(Control(Destination(), IDC_NAVIGATE_AFTER)));
  EXPECT_TRUE(Enabled(Control(Destination(), IDC_DEST_PATH)));

  HWND format = Control(Destination(), IDC_FORMAT);
  // Eighteen entries make 0 to 17 the valid indices, so the two labels checked below are the end
  // of the list. Stored format numbers are these indices, which is why the order matters.
  EXPECT_EQ(SendMessageW(format, CB_GETCOUNT, 0, 0), 18);
  for (const auto& [index, label] : {std::pair{16, L"AVIF files"}, std::pair{17, L"JPEG XL files"}}) {
    wchar_t text[32] = L"";
    // CB_GETLBTEXT takes no buffer size, so the length is asserted first. Fewer than 32 characters
    // leaves room for the terminator. For a missing index the length is CB_ERR, which passes here,
    // but the text then stays empty and the comparison below fails.
    ASSERT_LT(SendMessageW(format, CB_GETLBTEXTLEN, index, 0), LRESULT{32});
    SendMessageW(format, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, label);
  }
  EXPECT_EQ(Text(format), L"Remain original format");
  EXPECT_EQ(Text(Control(Destination(), IDC_QUALITY)), L"90");
  EXPECT_TRUE(Enabled(Control(Destination(), IDC_QUALITY)));
  HWND metadata = Control(Destination(), IDC_METADATA);
  EXPECT_EQ(SendMessageW(metadata, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(Text(metadata), L"Keep all");
  HWND raw = Control(Destination(), IDC_RAW_DEVELOP);
  EXPECT_EQ(SendMessageW(raw, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(Text(raw), L"Auto");
  EXPECT_FALSE(Checked(Control(Destination(), IDC_KEEP_FILE_DATES)));
  EXPECT_FALSE(Checked(Control(Resizing(), IDC_SHRINK_ONLY)));
  EXPECT_FALSE(Checked(Control(Resizing(), IDC_FAST_SHRINK)));
  EXPECT_EQ(Text(Control(Effects(), IDC_BPP)), L"Remain Original");
  for (int effect : {IDC_NORMALIZE, IDC_NEGATIVE, IDC_GRAYSCALE, IDC_MIRROR, IDC_FLIP}) {
    EXPECT_FALSE(Checked(Control(Effects(), effect)));
  }

  EXPECT_EQ(Text(Control(Resizing(), IDC_RESIZE_TYPE)), L"No Resize");
  // The boxes show their numbers even though "No Resize" uses none of them; being disabled is what
  // marks them as unused.
  for (int box : {IDC_WIDTH, IDC_HEIGHT, IDC_PERCENTAGE}) {
    EXPECT_EQ(Text(Control(Resizing(), box)), L"100");
    EXPECT_FALSE(Enabled(Control(Resizing(), box)));
  }

  EXPECT_TRUE(Enabled(Control(Bar(), IDC_CONVERT)));
  EXPECT_FALSE(Enabled(Control(Bar(), IDC_CANCEL)));
  HWND bar = Control(Bar(), IDC_PROGRESS);
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(bar, PBM_GETBARCOLOR, 0, 0)), RGB(83, 85, 108));
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);
}

// The format list has 18 entries, so 20 lies past its end, and 0xFFFFFFFF covers a value that
// turns negative when read as a signed index. In each case the list falls back to index 0, and
// that 0 replaces the bad number in the registry when Convert is clicked.
TEST_F(MainWindowTest, ListValuesOutsideTheirListsShowTheFirstItemAndConvertStoresIt) {
  StoreDword(keys::ResizeType, 9);
  StoreDword(keys::Format, 20);
  StoreDword(keys::BPP, 0xFFFFFFFF);  // -1
  Start();
  EXPECT_EQ(Selection(Control(Resizing(), IDC_RESIZE_TYPE)), 0);
  EXPECT_EQ(Selection(Control(Destination(), IDC_FORMAT)), 0);
  EXPECT_EQ(Selection(Control(Effects(), IDC_BPP)), 0);
  for (int box : {IDC_WIDTH, IDC_HEIGHT, IDC_PERCENTAGE}) EXPECT_FALSE(Enabled(Control(Resizing(), box)));

  Click(Control(Bar(), IDC_CONVERT));
  // The registry is read straight after the click, so Convert has to save the panels before its
  // handler returns, not when the conversion ends.
  EXPECT_EQ(StoredDword(keys::ResizeType), 0u);
  EXPECT_EQ(StoredDword(keys::Format), 0u);
  EXPECT_EQ(StoredDword(keys::BPP), 0u);
  // The click can start background work, so the test waits for the worker before it ends and the
  // fixture is torn down.
  ASSERT_TRUE(WaitForWorkerIdle());
}

TEST_F(MainWindowTest, HeightIsLimitedAndWidthFixedWhileTheBottomPaneKeepsItsHeight) {
  Start();
  // The structure starts zeroed and the message is sent directly, so the numbers checked are those
  // the window's own handler filled in. Equal minimum and maximum widths are what fix the width at
  // 700.
  MINMAXINFO limits{};
  SendMessageW(frame->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 700);
  EXPECT_EQ(limits.ptMinTrackSize.y, 320);
  EXPECT_EQ(limits.ptMaxTrackSize.x, 700);
  EXPECT_EQ(limits.ptMaxTrackSize.y, 820);

  HWND window = frame->Handle();
  const int barHeight = Height(Bar());
  struct Case {
    int askedWidth, askedHeight, width, height;
  };
  // The first size is allowed and stays as asked. 900x1000 exceeds both maxima and becomes
  // 700x820; 300x100 is below both minima and becomes 700x320.
  for (const Case& c : {Case{700, 500, 700, 500}, Case{900, 1000, 700, 820}, Case{300, 100, 700, 320}}) {
    SetWindowPos(window, nullptr, 10, 10, c.askedWidth, c.askedHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    const RECT rect = WindowRect(window);
    EXPECT_EQ(rect.right - rect.left, c.width) << c.askedWidth << "x" << c.askedHeight;
    EXPECT_EQ(rect.bottom - rect.top, c.height) << c.askedWidth << "x" << c.askedHeight;
    EXPECT_EQ(Height(Bar()), barHeight);
    // The view and the bar fill the client area between them.
    RECT client{};
    GetClientRect(window, &client);
    // The extra term is the strip between view and bar, as high as a sizing frame. Client
    // coordinates start at 0, so client.bottom is the full client height.
    EXPECT_EQ(Height(frame->View().Handle()) + barHeight + GetSystemMetrics(SM_CYSIZEFRAME), client.bottom);
  }
}

TEST_F(MainWindowTest, StartsWithTheBottomPaneOneHundredPixelsHigh) {
  Start();
  RECT client{};
  GetClientRect(frame->Handle(), &client);
  const RECT bar = WindowRect(Bar());
  // GetWindowRect answers in screen coordinates, so the corner has to be converted before it can
  // be compared with the client rectangle.
  POINT top{bar.left, bar.top};
  ScreenToClient(frame->Handle(), &top);
  // The 100 pixels include the strip above the bar. With a frame height of 4, the bar is 96 high,
  // starts 96 above the client bottom and so reaches down to it.
  EXPECT_EQ(client.bottom - top.y + GetSystemMetrics(SM_CYSIZEFRAME), 100);
  EXPECT_EQ(bar.bottom - bar.top, 100 - GetSystemMetrics(SM_CYSIZEFRAME));
}

// A stored 1 means folded and 0 means expanded, the opposite sense of IsPanelExpanded().
TEST_F(MainWindowTest, StoredFoldedPanelStartsFolded) {
  StoreDword(keys::Panel(3), 1);
  Start();
  CView& view = frame->View();
  EXPECT_FALSE(view.IsPanelExpanded(3));
  EXPECT_EQ(view.CurrentHeight(3), 0);
  EXPECT_FALSE(IsWindowVisible(Resizing()));
  // With no body in between, the next strip follows after the caption height and the 8-pixel gap:
  // a 22-pixel caption puts it 30 pixels further down.
  EXPECT_EQ(view.PanelRect(4, true).top, view.PanelRect(3, true).top + view.CaptionHeight() + 8);
  for (int i : {0, 1, 2, 4}) EXPECT_TRUE(view.IsPanelExpanded(i)) << "panel " << i;
}

TEST_F(MainWindowTest, ClosingStoresEveryPanelAndThePlacement) {
  Start();
  // 700 is the one width the window accepts and 600 lies between its height limits, so the size is
  // not adjusted and can be compared exactly after closing.
  SetWindowPos(frame->Handle(), nullptr, 40, 30, 700, 600, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowTextW(Control(Destination(), IDC_DEST_PATH), L"C:\\Out");
  // BM_SETCHECK sends no click notification to the parent, so the stored 1 shows that closing
  // reads the state of the box itself.
  SendMessageW(Control(Effects(), IDC_MIRROR), BM_SETCHECK, BST_CHECKED, 0);
  // Clicking the "Effects" caption folds it; the close comes before the movement ends.
  const RECT strip = frame->View().PanelRect(4, true);
  SendMessageW(frame->View().Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(strip.left + 40, strip.top + 5));
  Close();

  // The panel is stored as folded although its body has not reached height 0 yet: what counts is
  // the state it is moving to, not its current height.
  EXPECT_EQ(StoredDword(keys::Panel(4)), 1u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(StoredDword(keys::Panel(i)), 0u) << "panel " << i;
  EXPECT_EQ(StoredString(keys::DestPath), L"C:\\Out");
  EXPECT_EQ(StoredDword(keys::Mirror), 1u);
  EXPECT_EQ(StoredDword(keys::Flip), 0u);
  EXPECT_EQ(StoredString(keys::RenameCommand), L"{name}.{ext}");

  WindowPlacementRecord placement;
  ASSERT_TRUE(ReadStoredPlacement(kSettingsSubPath, placement));
  // 44 is the size of the Win32 WINDOWPLACEMENT structure: three 4-byte fields, two points of 8
  // bytes and a rectangle of 16. The show command 1 is SW_SHOWNORMAL.
  EXPECT_EQ(placement.length, 44u);
  EXPECT_EQ(placement.showCommand, 1u);
  EXPECT_EQ(placement.right - placement.left, 700);
  EXPECT_EQ(placement.bottom - placement.top, 600);
}

TEST_F(MainWindowTest, StoredMinimisedPlacementOpensNormally) {
  WindowPlacementRecord stored;
  // 2 is SW_SHOWMINIMIZED. The rectangle below measures 700x500, within the window's limits, so
  // the size must come back unchanged while the minimised state is dropped.
  stored.showCommand = 2;
  stored.left = 50;
  stored.top = 60;
  stored.right = 750;
  stored.bottom = 560;
  WriteStoredPlacement(kSettingsSubPath, stored);
  Start();
  EXPECT_TRUE(IsWindowVisible(frame->Handle()));
  EXPECT_FALSE(IsIconic(frame->Handle()));
  const RECT rect = WindowRect(frame->Handle());
  EXPECT_EQ(rect.right - rect.left, 700);
  EXPECT_EQ(rect.bottom - rect.top, 500);
}

TEST_F(MainWindowTest, StoredPlacementOfTheWrongSizeIsIgnored) {
  // A valid record has 44 bytes, so 60 is refused by its length. The test checks that the window
  // still opens visible and not minimised, not where it lands.
  ASSERT_TRUE(RegistryKey(kSettingsSubPath).WriteBinary(kPlacementValueName, std::vector<uint8_t>(60, 0)));
  Start();
  EXPECT_TRUE(IsWindowVisible(frame->Handle()));
  EXPECT_FALSE(IsIconic(frame->Handle()));
}

TEST_F(MainWindowTest, CommandLinePathGoesToTheSourceBoxAndIsStoredOnClose) {
  TempFolder folder;
  const std::wstring blanks = Backslashed(folder / L"My Photos");
  ASSERT_TRUE(platform::CreateFolderWithParents(blanks));
  const std::wstring file = blanks + L"\\a.jpg";
  // The file has to exist. The missing path below also ends in a file name, yet it is shown whole
  // instead of being cut to its folder.
  ASSERT_TRUE(platform::WriteWholeFileAtomically(file, "not really a picture"));
  const std::wstring quoted = L"\"" + blanks + L"\"";
  const std::wstring missing = Backslashed(folder / L"No Such Folder\\b.jpg");

  struct Case {
    std::wstring commandLine, shown;
  };
  // An existing file is replaced by its folder with a trailing backslash. A folder, a path still
  // in quotes and a path that does not exist are shown exactly as given.
  for (const Case& c : {Case{file, blanks + L"\\"}, Case{blanks, blanks}, Case{quoted, quoted}, Case{missing, missing}}) {
    // Stored again on each pass, because the Close() of the previous pass replaced it with the
    // text of the box.
    StoreString(keys::SourcePath, L"C:\\Stored");
    Start(c.commandLine);
    EXPECT_EQ(Text(Control(Source(), IDC_SOURCE_PATH)), c.shown) << c.commandLine;
    // The command line changes the box alone; the loaded settings keep the old path until the
    // window closes.
    EXPECT_EQ(store->Strings(keys::SourcePath), L"C:\\Stored");
    Close();
    EXPECT_EQ(StoredString(keys::SourcePath), c.shown);
  }
}

// The counterpart of the command-line test: with no argument to Start(), the stored path reaches
// the box.
TEST_F(MainWindowTest, WithoutCommandLineTheStoredSourceIsShown) {
  StoreString(keys::SourcePath, L"C:\\Stored");
  Start();
  EXPECT_EQ(Text(Control(Source(), IDC_SOURCE_PATH)), L"C:\\Stored");
}

}  // namespace
