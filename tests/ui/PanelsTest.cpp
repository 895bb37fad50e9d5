// The option panels: enabling rules, the token menu, drops on the source panel, and the
// caption strips of the panel view.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>

#include "QuenvarWindowTest.h"
#include "TempFolder.h"
#include "platform/Files.h"
#include "settings/StoredSettings.h"
#include "ui/controls/RenameTokens.h"
#include "ui/res/resource.h"

namespace {

using PanelsTest = QuenvarWindowTest;

// Each spin control has to follow its box, or the arrows could change a number the chosen type
// ignores. "No Resize" comes last so that boxes enabled by "Best Fit" are seen to be disabled
// again.
TEST_F(PanelsTest, ResizeTypeEnablesExactlyTheBoxesItUses) {
  Start();
  struct Case {
    int type;
    const wchar_t* text;
    bool width, height, percentage;
  };
  const Case cases[] = {
      {1, L"In Percentage Wise", false, false, true}, {2, L"Exact Size", true, true, false},
      {3, L"Fixed Width", true, false, false},         {4, L"Fixed Height", false, true, false},
      {5, L"Best Fit", true, true, false},              {0, L"No Resize", false, false, false},
  };
  HWND list = Control(Resizing(), IDC_RESIZE_TYPE);
  for (const Case& c : cases) {
    // The list index is the type number itself, which is also the value that gets stored.
    Choose(list, c.type);
    EXPECT_EQ(Text(list), c.text);
    EXPECT_EQ(Enabled(Control(Resizing(), IDC_WIDTH)), c.width) << c.type;
    EXPECT_EQ(Enabled(Control(Resizing(), IDC_WIDTH_SPIN)), c.width) << c.type;
    EXPECT_EQ(Enabled(Control(Resizing(), IDC_HEIGHT)), c.height) << c.type;
    EXPECT_EQ(Enabled(Control(Resizing(), IDC_HEIGHT_SPIN)), c.height) << c.type;
    EXPECT_EQ(Enabled(Control(Resizing(), IDC_PERCENTAGE)), c.percentage) << c.type;
    EXPECT_EQ(Enabled(Control(Resizing(), IDC_PERCENTAGE_SPIN)), c.percentage) << c.type;
    // Disabled boxes keep their numbers.
    EXPECT_EQ(Text(Control(Resizing(), IDC_WIDTH)), L"100");
  }
}

TEST_F(PanelsTest, SpinControlsStopAtOneAndTenThousandButTypedNumbersAreKept) {
  Start();
  // Type 2, "Exact Size", enables both width and height, so both boxes are in use when Convert
  // reads them.
  Choose(Control(Resizing(), IDC_RESIZE_TYPE), 2);
  HWND width = Control(Resizing(), IDC_WIDTH);
  HWND spin = Control(Resizing(), IDC_WIDTH_SPIN);
  int minimum = 0, maximum = 0;
  // UDM_GETRANGE32 returns both ends through the two pointers. The older UDM_GETRANGE packs them
  // into 16-bit halves.
  SendMessageW(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&minimum), reinterpret_cast<LPARAM>(&maximum));
  EXPECT_EQ(minimum, 1);
  EXPECT_EQ(maximum, 10000);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), width);

  // The range binds the arrows, not the keyboard: 25000 is stored as typed although the spin
  // control stops at 10000. An emptied box is stored as 0, below the spin minimum of 1.
  SetWindowTextW(width, L"25000");
  SetWindowTextW(Control(Resizing(), IDC_HEIGHT), L"");
  Click(Control(Bar(), IDC_CONVERT));
  EXPECT_EQ(StoredDword(keys::Width), 25000u);
  EXPECT_EQ(StoredDword(keys::Height), 0u);
  EXPECT_EQ(StoredDword(keys::ResizeType), 2u);
  // Convert may have started the worker, so the test does not end before it is idle.
  ASSERT_TRUE(WaitForWorkerIdle());
}

// The stored 1 opens the window with the box disabled, and two clicks go through both states. The
// browse and explore buttons stay usable even while the box is disabled.
TEST_F(PanelsTest, DestinationBoxFollowsUseTheSameAsSourceFolder) {
  StoreDword(keys::UseSourceFolder, 1);
  Start();
  HWND box = Control(Destination(), IDC_DEST_PATH);
  EXPECT_FALSE(Enabled(box));
  Click(Control(Destination(), IDC_USE_SOURCE_FOLDER));
  EXPECT_TRUE(Enabled(box));
  Click(Control(Destination(), IDC_USE_SOURCE_FOLDER));
  EXPECT_FALSE(Enabled(box));
  EXPECT_TRUE(Enabled(Control(Destination(), IDC_DEST_BROWSE)));
  EXPECT_TRUE(Enabled(Control(Destination(), IDC_DEST_EXPLORE)));
}

TEST_F(PanelsTest, QualityBoxIsUsableForFormatsThatCanBeLossy) {
  Start();
  HWND quality = Control(Destination(), IDC_QUALITY);
  HWND spin = Control(Destination(), IDC_QUALITY_SPIN);
  int minimum = 0, maximum = 0;
  SendMessageW(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&minimum), reinterpret_cast<LPARAM>(&maximum));
  EXPECT_EQ(minimum, 1);
  EXPECT_EQ(maximum, 100);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), quality);

  struct Case {
    int format;
    const wchar_t* text;
    bool enabled;
  };
  // The order makes the state change between most neighbouring entries, so a panel that ignores a
  // choice is noticed. The last entry, "Remain original format", follows a disabled one and must
  // enable the box again, since the source may be in a lossy format.
  const Case cases[] = {
      {3, L"JPG files", true},  {4, L"PNG files", false},   {6, L"TIF files", true},    {1, L"BMP files", false},
      {15, L"WebP files", true}, {2, L"GIF files", false},  {13, L"JP2 files", true},   {9, L"JPC files", true},
      {12, L"WBMP files", false}, {0, L"Remain original format", true},
  };
  HWND list = Control(Destination(), IDC_FORMAT);
  for (const Case& c : cases) {
    Choose(list, c.format);
    EXPECT_EQ(Text(list), c.text);
    EXPECT_EQ(Enabled(quality), c.enabled) << c.format;
    EXPECT_EQ(Enabled(spin), c.enabled) << c.format;
  }
}

// Two sessions in one test: the first shows and changes stored choices, the second loads values
// outside the lists. Quality is moved to the nearer end of its range, whereas a bad list value
// falls back to the first entry.
TEST_F(PanelsTest, OutputChoicesShowTheStoreAndAreStoredOnClose) {
  StoreDword(keys::Format, 4);  // PNG: the quality box starts disabled
  StoreDword(keys::Quality, 250);
  StoreDword(keys::Metadata, 1);
  StoreDword(keys::KeepFileDates, 1);
  StoreDword(keys::ShrinkOnly, 1);
  StoreDword(keys::RawDevelop, 2);
  StoreDword(keys::ShrinkOnLoad, 1);
  Start();
  HWND quality = Control(Destination(), IDC_QUALITY);
  HWND metadata = Control(Destination(), IDC_METADATA);
  HWND raw = Control(Destination(), IDC_RAW_DEVELOP);
  EXPECT_EQ(Text(raw), L"Full develop");
  EXPECT_EQ(Text(quality), L"100");  // a stored value outside 1..100 shows as the nearer end
  EXPECT_FALSE(Enabled(quality));
  EXPECT_EQ(Text(metadata), L"Remove location");
  EXPECT_TRUE(Checked(Control(Destination(), IDC_KEEP_FILE_DATES)));
  EXPECT_TRUE(Checked(Control(Resizing(), IDC_SHRINK_ONLY)));
  EXPECT_TRUE(Checked(Control(Resizing(), IDC_FAST_SHRINK)));

  // The box is disabled for PNG, but its number is still read on close, so 35 is stored and is
  // there when a lossy format is chosen later.
  SetWindowTextW(quality, L"35");
  Choose(metadata, 2);
  Choose(raw, 1);
  // The three boxes were stored as 1 and opened checked, so one click each turns them off.
  Click(Control(Destination(), IDC_KEEP_FILE_DATES));
  Click(Control(Resizing(), IDC_SHRINK_ONLY));
  Click(Control(Resizing(), IDC_FAST_SHRINK));
  Close();
  EXPECT_EQ(StoredDword(keys::Quality), 35u);
  EXPECT_EQ(StoredDword(keys::Metadata), 2u);
  EXPECT_EQ(StoredDword(keys::RawDevelop), 1u);
  EXPECT_EQ(StoredDword(keys::KeepFileDates), 0u);
  EXPECT_EQ(StoredDword(keys::ShrinkOnly), 0u);
  EXPECT_EQ(StoredDword(keys::ShrinkOnLoad), 0u);

  // Both lists have three entries, so 7 lies past their ends. They show entry 0, and closing
  // stores that 0 in place of the 7.
  StoreDword(keys::Metadata, 7);
  StoreDword(keys::RawDevelop, 7);
  Start();
  // The window was created anew, so the handle from the first session is no longer valid and has
  // to be fetched again.
  quality = Control(Destination(), IDC_QUALITY);
  EXPECT_EQ(Text(quality), L"35");
  EXPECT_EQ(Text(Control(Destination(), IDC_METADATA)), L"Keep all");
  EXPECT_EQ(Text(Control(Destination(), IDC_RAW_DEVELOP)), L"Auto");
  // 0 is below the range of 1 to 100 and is stored as the nearer end, 1.
  SetWindowTextW(quality, L"0");
  Close();
  EXPECT_EQ(StoredDword(keys::Quality), 1u);
  EXPECT_EQ(StoredDword(keys::Metadata), 0u);
  EXPECT_EQ(StoredDword(keys::RawDevelop), 0u);
}

TEST_F(PanelsTest, ExploreOpensTheBoxTextWithBackslashes) {
  Start();
  SetWindowTextW(Control(Source(), IDC_SOURCE_PATH), L"C:/Photos/2024");
  Click(Control(Source(), IDC_SOURCE_EXPLORE));
  SetWindowTextW(Control(Destination(), IDC_DEST_PATH), L"D:/Out");
  Click(Control(Destination(), IDC_DEST_EXPLORE));
  // Each click adds one path, in the order of the clicks. The slashes are converted for the folder
  // that is opened.
  EXPECT_EQ(OpenedFolders(), (std::vector<std::wstring>{L"C:\\Photos\\2024", L"D:\\Out"}));
  // Exploring uses the text of the box without saving it to the settings.
  EXPECT_EQ(store->Strings(keys::SourcePath), L"");
}

TEST_F(PanelsTest, TokenMenuInsertsAfterTheSelection) {
  Start();
  HWND box = Control(Renaming(), IDC_RENAME_COMMAND);
  HWND button = Control(Renaming(), IDC_RENAME_MENU);
  struct Case {
    const wchar_t* text;
    int selectionStart, selectionEnd;
    int token;
    const wchar_t* result;
  };
  // The token goes in after the end of the selection and the selected text stays: with all of
  // "{name}.{ext}" selected, token 3 is appended and nothing is replaced. Token 0 is the
  // exception, a complete template that replaces the whole text wherever the selection is. An
  // unknown number such as 12 changes nothing.
  const Case cases[] = {
      {L"photo_", 6, 6, 6, L"photo_{###}"},
      {L"abcd", 2, 2, 1, L"ab{name}cd"},
      {L"{name}.{ext}", 0, -1, 3, L"{name}.{ext}{ext}"},
      {L"photo_{#}", 0, 3, 0, L"{name}.{ext}"},
      {L"", 0, 0, 9, L"{rbpp}"},
      {L"x", 1, 1, 12, L"x"},  // not a menu item
  };
  for (const Case& c : cases) {
    SetWindowTextW(box, c.text);
    // An end of -1 selects the whole text; equal start and end values just place the caret.
    SendMessageW(box, EM_SETSEL, c.selectionStart, c.selectionEnd);
    // Sends the button the command a menu choice would produce, with the token index as the
    // command ID, so no menu has to open here.
    SendMessageW(button, WM_COMMAND, MAKEWPARAM(c.token, 0), 0);
    EXPECT_EQ(Text(box), c.result) << c.text << " + " << c.token;
  }
  // The store takes the box's text only when saved.
  EXPECT_EQ(store->Strings(keys::RenameCommand), L"{name}.{ext}");
}

// A stored empty template is different from none at all: with nothing stored the box shows
// {name}.{ext}, but a deliberately emptied one must stay empty.
TEST_F(PanelsTest, StoredEmptyTemplateShowsAnEmptyBox) {
  StoreString(keys::RenameCommand, L"");
  Start();
  EXPECT_EQ(Text(Control(Renaming(), IDC_RENAME_COMMAND)), L"");
}

// What the token menu showed while it was open; filled by a timer inside its loop.
struct OpenMenu {
  RECT rect{};
  std::vector<std::wstring> labels;
  bool seen = false;
};
// Global because a timer callback gets no pointer of its own to pass results through. The test
// resets it before each use.
OpenMenu openMenu;

// Runs on the test's own thread, dispatched by the message loop of the open menu. If the menu is
// not visible yet it returns with the timer still running, and the next tick tries again.
void CALLBACK LookAtMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND menuWindow = FindWindowW(L"#32768", nullptr);
  if (menuWindow == nullptr || !IsWindowVisible(menuWindow)) return;
  // Stops the repeating timer before the menu is read, so the labels are collected once.
  KillTimer(nullptr, timer);
  openMenu.seen = true;
  GetWindowRect(menuWindow, &openMenu.rect);
  // #32768 is the system's window class for menus, and MN_GETHMENU asks such a window for the menu
  // it displays.
  auto menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t label[64] = L"";
    GetMenuStringW(menu, i, label, 64, MF_BYPOSITION);
    openMenu.labels.emplace_back(label);
  }
  // Without this the menu would wait for a user, and the SendMessageW call in the test that opened
  // it would not return.
  EndMenu();
}

TEST_F(PanelsTest, TokenMenuOpensBesideTheArrowButtonWithTheTenLabels) {
  Start();
  HWND button = Control(Renaming(), IDC_RENAME_MENU);
  // "4" is Marlett's right-pointing triangle; other fonts get a triangle character or ">".
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)), sizeof(font), &font);
  const std::wstring arrow = Text(button);
  if (lstrcmpiW(font.lfFaceName, L"Marlett") == 0) {
    EXPECT_EQ(arrow, L"4");
  } else {
    EXPECT_TRUE(arrow == L"\x25BA" || arrow == L">") << font.lfFaceName;
  }

  openMenu = OpenMenu{};
  // The timer has to be set before the command is sent, because that call blocks until the menu
  // closes. With no window given, the system picks the timer ID and passes it to the callback,
  // which uses it to stop the timer.
  SetTimer(nullptr, 0, 10, LookAtMenu);
  SendMessageW(Renaming(), WM_COMMAND, MAKEWPARAM(IDC_RENAME_MENU, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  ASSERT_TRUE(openMenu.seen);
  RECT buttonRect{};
  GetWindowRect(button, &buttonRect);
  // The top left corner of the menu meets the top right corner of the button, so the button stays
  // uncovered.
  EXPECT_EQ(openMenu.rect.left, buttonRect.right);
  EXPECT_EQ(openMenu.rect.top, buttonRect.top);
  ASSERT_EQ(openMenu.labels.size(), kRenameTokens.size());
  for (size_t i = 0; i < kRenameTokens.size(); ++i) EXPECT_EQ(openMenu.labels[i], kRenameTokens[i].label);
  // The button must not stay drawn as pressed once the menu has closed.
  EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
}

// A drop of `paths` at `point`, as the file manager delivers it.
HDROP MakeDrop(const std::vector<std::wstring>& paths, POINT point) {
  // The list needs a terminator after each path and one more at its end, which the initial 1
  // stands for. Paths of 2 and 1 characters need 1 + 3 + 2 = 6.
  size_t characters = 1;
  for (const std::wstring& path : paths) characters += path.size() + 1;
  // GHND gives zeroed memory, so the copy loop can skip over the terminators instead of writing
  // them. It is also movable memory, which is why it is locked before it is filled.
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  // Offset in bytes from the start of the structure to the first path; the list follows directly
  // behind it.
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = point;
  drop->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(drop + 1);
  for (const std::wstring& path : paths) {
    std::copy(path.begin(), path.end(), text);
    text += path.size() + 1;
  }
  GlobalUnlock(memory);
  // Ownership goes to whoever handles WM_DROPFILES. The tests never free the handle themselves but
  // check that the panel did.
  return static_cast<HDROP>(memory);
}

TEST_F(PanelsTest, DroppedFileShowsItsFolderAndTheLastOfSeveralWins) {
  Start();
  wchar_t windows[MAX_PATH] = L"";
  GetWindowsDirectoryW(windows, MAX_PATH);
  const std::wstring folder = windows;
  const std::wstring file = folder + L"\\notepad.exe";
  TempFolder temp;
  // Each pass of the loop adds 46 characters until the path has at least 300. That is beyond
  // MAX_PATH (260), so a fixed buffer of that size would cut it, and the accented letter checks
  // that the text stays Unicode.
  std::wstring deep = Backslashed(temp.Path());
  while (deep.size() < 300) deep += L"\\Caf\u00e9 " + std::wstring(40, L'd');
  ASSERT_TRUE(platform::CreateFolderWithParents(deep));
  HWND box = Control(Source(), IDC_SOURCE_PATH);
  struct Case {
    std::vector<std::wstring> paths;
    std::wstring shown;
  };
  // A dropped file is shown as its folder with a trailing backslash, a folder as it is. In the
  // third case the last of three paths decides, and the missing one before it does not get in the
  // way.
  const Case cases[] = {
      {{file}, folder + L"\\"},
      {{folder}, folder},
      {{folder, L"Z:\\No Such Place", file}, folder + L"\\"},
      {{deep}, deep},
  };
  for (const Case& c : cases) {
    // A known text in the box makes a drop that was ignored visible.
    SetWindowTextW(box, L"before");
    HDROP drop = MakeDrop(c.paths, POINT{5, 5});
    SendMessageW(Source(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    EXPECT_EQ(Text(box), c.shown) << c.paths.front();
    // GlobalFlags reports GMEM_INVALID_HANDLE for a handle that has been freed.
    EXPECT_EQ(GlobalFlags(drop), static_cast<UINT>(GMEM_INVALID_HANDLE)) << "the drop is released";
  }
  // The drops changed the box alone; the settings take the path when the panel is saved.
  EXPECT_EQ(store->Strings(keys::SourcePath), L"");

  // A drop outside the panel's client area is not taken, and still released.
  SetWindowTextW(box, L"before");
  // The x of -20 lies left of the panel, which is enough to refuse the drop although y is inside.
  HDROP outside = MakeDrop({file}, POINT{-20, 5});
  SendMessageW(Source(), WM_DROPFILES, reinterpret_cast<WPARAM>(outside), 0);
  EXPECT_EQ(Text(box), L"before");
  EXPECT_EQ(GlobalFlags(outside), static_cast<UINT>(GMEM_INVALID_HANDLE));
}

// Time is simulated: the view reads the local tick counter, and timer messages are sent by hand.
// The steps therefore do not depend on how fast the machine is.
TEST_F(PanelsTest, CaptionClickFoldsInHalvingStepsAndTheGapIsNoTarget) {
  Start();
  CView& view = frame->View();
  DWORD now = 5000;
  view.SetTickSource([&now] { return now; });
  const int full = view.CurrentHeight(4);
  ASSERT_GT(full, 0);

  // The 8-pixel gap above the "Effects" strip and the left margin are no targets.
  const RECT strip = view.PanelRect(4, true);
  SendMessageW(view.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(strip.left + 40, strip.top - 4));
  SendMessageW(view.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(strip.left - 4, strip.top + 4));
  EXPECT_TRUE(view.IsPanelExpanded(4));

  SendMessageW(view.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(strip.left + 40, strip.top + 4));
  EXPECT_FALSE(view.IsPanelExpanded(4));
  // The first halving happens with the click itself, before any timer message. Each further 50 ms
  // halves again, rounding down: a body of 101 pixels shows 50, then 25, 12 and 6, and is closed
  // at 200 ms.
  int expected = full / 2;
  EXPECT_EQ(view.CurrentHeight(4), expected);
  for (DWORD step = 50; step < 200; step += 50) {
    now += 50;
    SendMessageW(view.Handle(), WM_TIMER, CCollapsiblePanelImpl::kAnimationTimer, 0);
    expected /= 2;
    EXPECT_EQ(view.CurrentHeight(4), expected) << step << " ms";
    // The panel window stays visible while its body shrinks and is hidden when the movement ends.
    EXPECT_TRUE(IsWindowVisible(Effects()));
  }
  now += 50;
  SendMessageW(view.Handle(), WM_TIMER, CCollapsiblePanelImpl::kAnimationTimer, 0);
  EXPECT_EQ(view.CurrentHeight(4), 0);
  EXPECT_FALSE(IsWindowVisible(Effects()));
  // The animation timer has stopped.
  EXPECT_FALSE(KillTimer(view.Handle(), CCollapsiblePanelImpl::kAnimationTimer));

  // Opening: 100 pixels would show 50, 75, 88, 94 and then 100.
  view.ExpandPanel(4, true, true);
  // Opening shows what folding would have taken away, so odd heights round up: a body of 101
  // starts at 101 - 50 = 51.
  EXPECT_EQ(view.CurrentHeight(4), full - full / 2);
  // One timer message after 200 ms finishes the movement. The height depends on the elapsed time,
  // not on the number of messages, so late or merged timer messages do no harm.
  now += 200;
  SendMessageW(view.Handle(), WM_TIMER, CCollapsiblePanelImpl::kAnimationTimer, 0);
  EXPECT_EQ(view.CurrentHeight(4), full);
  EXPECT_TRUE(IsWindowVisible(Effects()));
}

TEST_F(PanelsTest, CaptionHeightFollowsTheCaptionFont) {
  Start();
  CView& view = frame->View();
  HDC dc = GetDC(view.Handle());
  // Measures with the font the view reports for itself. The previous font is selected back before
  // the device context is released, so the view's font does not stay selected in it.
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(view.Handle(), WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(view.Handle(), dc);
  EXPECT_GE(metrics.tmWeight, FW_BOLD);
  // The strip is the text height plus 6 pixels, but at least 22: a text height of 15 gives 21 and
  // is raised to 22, while 20 gives 26.
  EXPECT_EQ(view.CaptionHeight(), std::max<int>(metrics.tmHeight + 6, 22));
  // Panels follow each other: strip, body, then 8 pixels of gap.
  for (int i = 1; i < CView::kPanelCount; ++i) {
    EXPECT_EQ(view.PanelRect(i, true).top, view.PanelRect(i - 1, false).bottom + 8) << i;
  }
}

}  // namespace

namespace {

// What the folder browser showed, and how the "user" leaves it; the timer that drives it
// runs inside the browser's own message loop.
struct BrowserVisit {
  std::wstring choose;  // folder to pick; empty: cancel
  std::wstring prompt;
  std::wstring selectedAtStart;
  bool seen = false;
};
// Shared with the callbacks below. The test replaces it before each visit, so texts from an
// earlier browser cannot satisfy a later check.
BrowserVisit browserVisit;

// Called for each child window of the browser. It returns TRUE in all cases so that the
// enumeration goes on and both the prompt and the tree are reached.
BOOL CALLBACK CollectBrowserTexts(HWND child, LPARAM) {
  wchar_t className[32] = L"";
  GetClassNameW(child, className, 32);
  if (lstrcmpiW(className, L"Static") == 0) {
    wchar_t text[128] = L"";
    GetWindowTextW(child, text, 128);
    // The dialog can hold other static texts, so the prompt is recorded on an exact match;
    // otherwise it stays empty and the test fails.
    if (lstrcmpW(text, L"Please, choose folder.") == 0) browserVisit.prompt = text;
  } else if (lstrcmpiW(className, WC_TREEVIEWW) == 0) {
    wchar_t text[MAX_PATH] = L"";
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = TreeView_GetSelection(child);
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    // Without a selection the tree returns a null item, and the recorded name stays empty.
    if (item.hItem != nullptr && TreeView_GetItem(child, &item)) browserVisit.selectedAtStart = text;
  }
  return TRUE;
}

// Plays the user. The browser blocks the test inside its own message loop, so it has to be
// answered from a timer dispatched by that loop.
void CALLBACK DriveFolderBrowser(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND browser = nullptr;
  // Looks for a visible window of the dialog class #32770 on this thread and stops at the first
  // one by returning FALSE. The handle comes back through lParam, because the lambda must be free
  // of captures to serve as a callback.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        wchar_t className[16] = L"";
        GetClassNameW(window, className, 16);
        if (lstrcmpW(className, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&browser));
  // The browser is not up yet; the timer keeps running and the next tick looks again.
  if (browser == nullptr) return;
  KillTimer(nullptr, timer);
  browserVisit.seen = true;
  // The texts are read before a folder is selected below, so the recorded selection is the one the
  // browser opened with.
  EnumChildWindows(browser, CollectBrowserTexts, 0);
  if (browserVisit.choose.empty()) {
    SendMessageW(browser, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // TRUE in wParam says that lParam is a path text and not an item ID list.
  SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(browserVisit.choose.c_str()));
  SendMessageW(browser, WM_COMMAND, IDOK, 0);
}

TEST_F(PanelsTest, FolderButtonOpensTheBrowserOnTheBoxFolderAndTakesTheChoiceAtOnce) {
  Start();
  wchar_t windows[MAX_PATH] = L"";
  GetWindowsDirectoryW(windows, MAX_PATH);
  std::wstring typed = windows;
  // The box gets forward slashes, so the browser can open on the right folder only if the panel
  // converts them first.
  std::replace(typed.begin(), typed.end(), L'\\', L'/');
  const std::wstring chosen = std::wstring(windows) + L"\\system32";
  HWND box = Control(Destination(), IDC_DEST_PATH);

  struct Case {
    std::wstring choose, shown, stored;
  };
  // Cancelling leaves both the typed text and the settings as they were. A chosen folder goes into
  // the box and into the settings at once, without waiting for a close or a conversion.
  for (const Case& c : {Case{L"", typed, L""}, Case{chosen, chosen, chosen}}) {
    SetWindowTextW(box, typed.c_str());
    browserVisit = BrowserVisit{};
    browserVisit.choose = c.choose;
    // Set before the click, since the click does not return until the browser has been closed.
    SetTimer(nullptr, 0, 20, DriveFolderBrowser);
    Click(Control(Destination(), IDC_DEST_BROWSE));
    ASSERT_TRUE(browserVisit.seen);
    EXPECT_EQ(browserVisit.prompt, L"Please, choose folder.");
    // A tree item shows just the last part of its path, so the part after the last slash is
    // compared: "Windows" for "C:/Windows". Case is ignored, because the two spellings may differ
    // in it.
    EXPECT_EQ(lstrcmpiW(browserVisit.selectedAtStart.c_str(), typed.substr(typed.rfind(L'/') + 1).c_str()), 0)
        << browserVisit.selectedAtStart;
    EXPECT_EQ(Text(box), c.shown) << c.choose;
    EXPECT_EQ(store->Strings(keys::DestPath), c.stored) << c.choose;
  }
}

}  // namespace
