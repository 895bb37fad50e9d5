// The control bar's preset list: the starter presets at the first start, choosing one
// loads it into the panels, the list follows the panels' changes, Save as asks a name and
// refuses a bad one with the reason, Delete, the chosen preset coming back at the next
// start, the command line seeing the same presets as the window and the reverse, and the
// destination panel's "Also write:" list of the same presets with its ticks.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "QuenvarWindowTest.h"
#include "cli/CliRun.h"
#include "settings/StoredSettings.h"
#include "ui/res/resource.h"

namespace {

// An empty box gives an empty vector. So does a failed count, since CB_ERR is -1 and the loop then
// never runs.
std::vector<std::wstring> Items(HWND combo) {
  std::vector<std::wstring> items;
  const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // CB_GETLBTEXTLEN leaves out the terminating null that CB_GETLBTEXT also writes, so a
    // 3-character entry needs a buffer of 4. The returned length then cuts the text back to 3.
    std::wstring text(static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    text.resize(static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()))));
    items.push_back(text);
  }
  return items;
}

// With nothing selected CB_GETCURSEL gives -1 and the result is empty, so that state cannot pass
// for "(current settings)".
std::wstring Shown(HWND combo) {
  const std::vector<std::wstring> items = Items(combo);
  const auto selected = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  return selected >= 0 && selected < static_cast<int>(items.size()) ? items[static_cast<size_t>(selected)] : L"";
}

// What the command line prints for `args`, run in this process on the same registry.
std::string Cli(const std::vector<std::wstring>& args, int expectedExit = 0) {
  std::ostringstream out;
  std::ostringstream err;
  // An unexpected exit code fails the test with the error output beside it, but the function still
  // returns whatever was printed.
  EXPECT_EQ(RunQuenvarCli(args, {out, err, false, false}), expectedExit) << err.str();
  return out.str();
}

// Types `name` and presses Save.
void Submit(HWND dialog, const std::wstring& name) {
  SetDlgItemTextW(dialog, IDC_PRESET_NAME, name.c_str());
  // The message is sent, not posted, so the dialog has dealt with the name on return and a reason
  // for refusal can be read at once.
  SendMessageW(dialog, WM_COMMAND, IDOK, 0);
}

// Start must come before these helpers. The list control is looked up at each call, so it stays
// right after Close and another Start have made a new window.
class PresetWindowTest : public QuenvarWindowTest {
 protected:
  HWND List() { return Control(Bar(), IDC_PRESET); }
  // Goes by name, because saving and deleting presets shift the positions.
  void ChoosePreset(const std::wstring& name) {
    const std::vector<std::wstring> items = Items(List());
    const auto found = std::find(items.begin(), items.end(), name);
    // A failure here leaves only this helper, not the calling test, but it keeps an index one past
    // the last entry from being chosen.
    ASSERT_NE(found, items.end()) << "no preset in the list";
    Choose(List(), static_cast<int>(found - items.begin()));
  }
  // Presses Save as and lets `work` handle the name box.
  void SaveAs(const std::function<void(HWND)>& work) {
    // The click does not return while the box is open, so `work` must close it, by a name that is
    // accepted or by Cancel. If no box appears, the expectation fails.
    EXPECT_TRUE(WorkInModalBox(L"Save preset", [this] { Click(Control(Bar(), IDC_PRESET_SAVE)); }, work));
  }
};

// Entry 0 stands for the panels as they are and is not a preset. The presets follow in name order,
// which decides where saved ones are expected below.
const std::vector<std::wstring> kFirstList = {L"(current settings)", L"Archive - JPEG XL lossless",
                                              L"Email - JPEG under 1 MB", L"Phone photos to JPEG", L"Web - AVIF 1920"};

TEST_F(PresetWindowTest, TheFirstStartListsTheStarterPresetsAndShowsTheCurrentSettings) {
  Start();
  EXPECT_EQ(Items(List()), kFirstList);
  EXPECT_EQ(Shown(List()), L"(current settings)");
  EXPECT_FALSE(Enabled(Control(Bar(), IDC_PRESET_DELETE)));
}

TEST_F(PresetWindowTest, ChoosingAPresetLoadsItIntoThePanelsAndAnyChangeShowsTheCurrentSettings) {
  Start();
  // Filled in before a preset is chosen, so that a folder left alone can be told from one that was
  // cleared.
  SetWindowTextW(Control(Destination(), IDC_DEST_PATH), L"C:\\Site");
  ChoosePreset(L"Web - AVIF 1920");
  EXPECT_EQ(Selection(Control(Destination(), IDC_FORMAT)), 16);
  EXPECT_EQ(Text(Control(Destination(), IDC_QUALITY)), L"60");
  EXPECT_EQ(Selection(Control(Destination(), IDC_METADATA)), kMetadataRemoveLocation);
  EXPECT_EQ(Selection(Control(Resizing(), IDC_RESIZE_TYPE)), 5);
  EXPECT_EQ(Text(Control(Resizing(), IDC_WIDTH)), L"1920");
  EXPECT_EQ(Text(Control(Resizing(), IDC_HEIGHT)), L"1920");
  EXPECT_TRUE(Enabled(Control(Resizing(), IDC_WIDTH))) << "the panel follows the chosen resize type";
  EXPECT_TRUE(Checked(Control(Resizing(), IDC_SHRINK_ONLY)));
  EXPECT_EQ(Text(Control(Destination(), IDC_DEST_PATH)), L"C:\\Site") << "the starter preset holds no folder";
  EXPECT_EQ(Shown(List()), L"Web - AVIF 1920");
  EXPECT_TRUE(Enabled(Control(Bar(), IDC_PRESET_DELETE)));

  // Going to 61 and back to 60 brings the preset's name back without choosing it: the list goes by
  // the values in the panels, not by whether something was edited.
  SetWindowTextW(Control(Destination(), IDC_QUALITY), L"61");
  EXPECT_EQ(Shown(List()), L"(current settings)");
  SetWindowTextW(Control(Destination(), IDC_QUALITY), L"60");
  EXPECT_EQ(Shown(List()), L"Web - AVIF 1920");
  // Mirror stays on so that the next preset has something to undo; the same goes for the
  // shrink-only tick left by the web preset.
  Click(Control(Effects(), IDC_MIRROR));
  EXPECT_EQ(Shown(List()), L"(current settings)");

  ChoosePreset(L"Archive - JPEG XL lossless");
  EXPECT_FALSE(Checked(Control(Effects(), IDC_MIRROR)));
  EXPECT_EQ(Selection(Control(Destination(), IDC_FORMAT)), 17);
  EXPECT_EQ(Selection(Control(Resizing(), IDC_RESIZE_TYPE)), 0);
  EXPECT_FALSE(Checked(Control(Resizing(), IDC_SHRINK_ONLY)));
  EXPECT_TRUE(Checked(Control(Destination(), IDC_KEEP_FILE_DATES)));

  // Convert stores what the panels show, the chosen preset with it.
  Click(Control(Bar(), IDC_CONVERT));
  // The stored number is the format's index in the combo box, the same 17 read from the panel
  // above.
  EXPECT_EQ(StoredDword(keys::Format), 17u);
  EXPECT_EQ(StoredString(keys::ChosenPreset), L"Archive - JPEG XL lossless");
  // Convert is enabled again once the run is over; waiting for that keeps the window from being
  // destroyed in the middle of it.
  ASSERT_TRUE(PumpUntil([this] { return Enabled(Control(Bar(), IDC_CONVERT)); }));
}

TEST_F(PresetWindowTest, SaveAsRefusesABadNameWithTheReasonAndStoresAGoodOne) {
  Start();
  Choose(Control(Destination(), IDC_FORMAT), 4);  // PNG
  std::vector<std::wstring> reasons;
  SaveAs([&reasons](HWND dialog) {
    // The 65 characters are one over the limit. The backslash is refused because it ends each name
    // in the stored "Also write" value, where such a name would read as two.
    for (const std::wstring& bad : {std::wstring(L"a\\b"), std::wstring(), std::wstring(65, L'x')}) {
      Submit(dialog, bad);
      reasons.push_back(Text(GetDlgItem(dialog, IDC_PRESET_NAME_PROBLEM)));
    }
    EXPECT_TRUE(IsWindow(dialog)) << "the box stays open for another name";
    // Without this the box would stay open and SaveAs would never return.
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(reasons, (std::vector<std::wstring>{L"a preset name cannot hold a \"\\\".", L"a preset needs a name.",
                                                L"a preset name has at most 64 characters."}));
  EXPECT_EQ(Items(List()), kFirstList);

  // PNG is still chosen in the panels after the refused names, and that is what gets saved.
  SaveAs([](HWND dialog) { Submit(dialog, L"My PNG"); });
  EXPECT_EQ(Shown(List()), L"My PNG");
  EXPECT_EQ(Items(List()).size(), kFirstList.size() + 1);
  // The newlines on both sides make this match a whole line. That works because other names sort
  // ahead of it; a first line has no newline before it.
  EXPECT_NE(Cli({L"--list-presets"}).find("\nMy PNG\n"), std::string::npos);

  // Saving under the name of a preset replaces it.
  Choose(Control(Destination(), IDC_FORMAT), 2);  // GIF
  EXPECT_EQ(Shown(List()), L"(current settings)");
  // Names that differ only in case are the same preset: the list stays at 6 entries and takes the
  // new spelling.
  SaveAs([](HWND dialog) { Submit(dialog, L"my png"); });
  EXPECT_EQ(Shown(List()), L"my png");
  EXPECT_EQ(Items(List()).size(), kFirstList.size() + 1);
}

TEST_F(PresetWindowTest, TheWindowAndTheCommandLineShareThePresets) {
  Start();
  Choose(Control(Destination(), IDC_FORMAT), 15);  // WebP
  SetWindowTextW(Control(Destination(), IDC_QUALITY), L"70");
  SaveAs([](HWND dialog) { Submit(dialog, L"From the window"); });
  // The output has one preset per line in the same order as the window, without the "(current
  // settings)" entry.
  EXPECT_EQ(Cli({L"--list-presets"}),
            "Archive - JPEG XL lossless\nEmail - JPEG under 1 MB\nFrom the window\nPhone photos to JPEG\n"
            "Web - AVIF 1920\n");

  // No quality is given, yet choosing this preset later turns the panel's 70 into 90, so a saved
  // preset holds a value for options that were left out too.
  Cli({L"--save-preset", L"From the command line", L"-f", L"gif", L"--mirror"});
  Cli({L"--delete-preset", L"Phone photos to JPEG"});
  // The list is read again as it opens.
  SendMessageW(Bar(), WM_COMMAND, MAKEWPARAM(IDC_PRESET, CBN_DROPDOWN), reinterpret_cast<LPARAM>(List()));
  EXPECT_EQ(Items(List()), (std::vector<std::wstring>{L"(current settings)", L"Archive - JPEG XL lossless",
                                                      L"Email - JPEG under 1 MB", L"From the command line",
                                                      L"From the window", L"Web - AVIF 1920"}));
  // The selection follows the name, not the position: the new preset sorts in ahead and moves this
  // one from index 3 to 4.
  EXPECT_EQ(Shown(List()), L"From the window");
  ChoosePreset(L"From the command line");
  EXPECT_EQ(Selection(Control(Destination(), IDC_FORMAT)), 2);
  EXPECT_TRUE(Checked(Control(Effects(), IDC_MIRROR)));
  EXPECT_EQ(Text(Control(Destination(), IDC_QUALITY)), L"90");
}

TEST_F(PresetWindowTest, TheListFollowsTheFileSizeLimitAndTheShapeOfEachOutput) {
  Start();
  ChoosePreset(L"Email - JPEG under 1 MB");
  HWND limit = Control(Destination(), IDC_MAX_FILE_SIZE_ON);
  EXPECT_TRUE(Checked(limit));
  EXPECT_EQ(Text(Control(Destination(), IDC_MAX_FILE_SIZE)), L"1024");
  EXPECT_TRUE(Checked(Control(Resizing(), IDC_FAST_SHRINK)));
  EXPECT_EQ(Shown(List()), L"Email - JPEG under 1 MB");

  // The second click can only bring the preset back if the number in the size box outlives the
  // tick being cleared.
  Click(limit);
  EXPECT_EQ(Shown(List()), L"(current settings)");
  Click(limit);
  EXPECT_EQ(Shown(List()), L"Email - JPEG under 1 MB");
  HWND rotate = Control(Resizing(), IDC_ROTATE);
  Choose(rotate, 1);
  EXPECT_EQ(Shown(List()), L"(current settings)");
  Choose(rotate, 0);
  EXPECT_EQ(Shown(List()), L"Email - JPEG under 1 MB");
  // A crop typed into its box, not chosen from the list.
  HWND crop = Control(Resizing(), IDC_CROP);
  SetWindowTextW(crop, L"5:4");
  // The test sets the text itself, so it also sends the notice that typing would cause.
  SendMessageW(Resizing(), WM_COMMAND, MAKEWPARAM(IDC_CROP, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(crop));
  EXPECT_EQ(Shown(List()), L"(current settings)");
}

TEST_F(PresetWindowTest, DeleteRemovesTheShownPresetAndNoneComesBackAtTheNextStart) {
  Start();
  // Starts at 1 to skip "(current settings)". The names come from the constant because the
  // window's own list shrinks with each deletion.
  for (size_t i = 1; i < kFirstList.size(); ++i) {
    ChoosePreset(kFirstList[i]);
    Click(Control(Bar(), IDC_PRESET_DELETE));
  }
  EXPECT_EQ(Items(List()), std::vector<std::wstring>{L"(current settings)"});
  EXPECT_EQ(Shown(List()), L"(current settings)");
  EXPECT_FALSE(Enabled(Control(Bar(), IDC_PRESET_DELETE)));
  Close();
  // The registry is cleared once per test, not per Start, so this start finds the emptied preset
  // list. It must be told from a first start, or the starter presets would return.
  Start();
  EXPECT_EQ(Items(List()), std::vector<std::wstring>{L"(current settings)"});
  EXPECT_EQ(Cli({L"--list-presets"}), "");
}

TEST_F(PresetWindowTest, TheChosenPresetComesBackAtTheNextStartAmongPresetsThatHoldTheSame) {
  Start();
  ChoosePreset(L"Web - AVIF 1920");
  // The copy holds the same settings, so the values in the panels fit both presets and only the
  // stored name can decide between them.
  SaveAs([](HWND dialog) { Submit(dialog, L"A copy of web"); });
  // Saving made the copy the shown preset, so the original has to be chosen again. As the copy
  // sorts first, a search by values alone could come back with the wrong one.
  ChoosePreset(L"Web - AVIF 1920");
  Close();
  Start();
  EXPECT_EQ(Shown(List()), L"Web - AVIF 1920");
  ChoosePreset(L"A copy of web");
  Close();
  Start();
  EXPECT_EQ(Shown(List()), L"A copy of web");
}

TEST_F(PresetWindowTest, AlsoWriteListsThePresetsAndKeepsItsTicksThroughSaveAsDeleteAndTheNextStart) {
  Start();
  // Leaves out "(current settings)", which is not a preset and cannot be written as one.
  const std::vector<std::wstring> starters(kFirstList.begin() + 1, kFirstList.end());
  EXPECT_EQ(ListItems(AlsoWrite()), starters);
  EXPECT_EQ(ListItems(AlsoWrite(), true), std::vector<std::wstring>{});
  Tick(AlsoWrite(), L"Web - AVIF 1920");
  Tick(AlsoWrite(), L"Phone photos to JPEG");

  // The new preset takes row 2 and pushes Web from row 3 to row 4, so ticks kept by row number
  // would end up on the wrong presets.
  SaveAs([](HWND dialog) { Submit(dialog, L"My PNG"); });
  EXPECT_EQ(ListItems(AlsoWrite()), (std::vector<std::wstring>{L"Archive - JPEG XL lossless", L"Email - JPEG under 1 MB",
                                                              L"My PNG", L"Phone photos to JPEG", L"Web - AVIF 1920"}));
  Tick(AlsoWrite(), L"My PNG");
  ChoosePreset(L"Phone photos to JPEG");
  Click(Control(Bar(), IDC_PRESET_DELETE));
  // The deleted preset was ticked, and its tick goes with it.
  EXPECT_EQ(ListItems(AlsoWrite(), true), (std::vector<std::wstring>{L"My PNG", L"Web - AVIF 1920"}));
  // Saved again in another case, the preset keeps its tick.
  SaveAs([](HWND dialog) { Submit(dialog, L"my png"); });
  EXPECT_EQ(ListItems(AlsoWrite(), true), (std::vector<std::wstring>{L"my png", L"Web - AVIF 1920"}));
  Close();
  // Each name ends with a backslash, the last one too. They stand in list order, not in the order
  // of ticking, in which Web came first.
  EXPECT_EQ(StoredString(keys::AlsoWrite), L"my png\\Web - AVIF 1920\\");

  // A ticked preset deleted while the window was closed loses its tick without a word.
  Cli({L"--delete-preset", L"my png"});
  Start();
  EXPECT_EQ(ListItems(AlsoWrite()),
            (std::vector<std::wstring>{L"Archive - JPEG XL lossless", L"Email - JPEG under 1 MB", L"Web - AVIF 1920"}));
  EXPECT_EQ(ListItems(AlsoWrite(), true), std::vector<std::wstring>{L"Web - AVIF 1920"});
  Close();
  // The name that no longer has a preset is gone from the stored value as well once the window
  // closes.
  EXPECT_EQ(StoredString(keys::AlsoWrite), L"Web - AVIF 1920\\");
}

}  // namespace
