// The output-shape controls of the Resize Options and Destination Folder panels: what
// they show for stored values, what they store on close, and the crop texts they refuse.
#include <windows.h>

#include "QuenvarWindowTest.h"
#include "settings/StoredSettings.h"
#include "ui/res/resource.h"

namespace {

using OutputShapePanelsTest = QuenvarWindowTest;

// Types into an editable drop-down and leaves it, as the user does.
void TypeAndLeave(HWND combo, const wchar_t* text) {
  SetWindowTextW(combo, text);
  // Setting the text moves no focus, so the notification is sent by hand in the form a real
  // drop-down uses: control ID in the low word, code in the high word, handle in lParam. Without
  // it the panel would not check the typed text at this point.
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_KILLFOCUS),
               reinterpret_cast<LPARAM>(combo));
}

// Shown and stored forms differ: the crop "Off" is stored as an empty text, and the unchecked size
// limit as 0. The canvas colour is stored as white even while padding is off.
TEST_F(OutputShapePanelsTest, FirstStartShowsNoShapeAndStoresTheDefaults) {
  Start();
  EXPECT_EQ(Text(Control(Resizing(), IDC_CROP)), L"Off");
  EXPECT_EQ(Text(Control(Resizing(), IDC_ANCHOR)), L"Centre");
  EXPECT_FALSE(Checked(Control(Resizing(), IDC_PAD_CANVAS)));
  // Both canvas controls depend on the padding box, so they start disabled with it.
  EXPECT_FALSE(Enabled(Control(Resizing(), IDC_CANVAS_COLOUR)));
  EXPECT_FALSE(Enabled(Control(Resizing(), IDC_CANVAS_TRANSPARENT)));
  EXPECT_EQ(Text(Control(Resizing(), IDC_ROTATE)), L"0\u00B0");
  EXPECT_EQ(Text(Control(Resizing(), IDC_RESOLUTION)), L"0");
  EXPECT_FALSE(Checked(Control(Destination(), IDC_MAX_FILE_SIZE_ON)));
  EXPECT_FALSE(Enabled(Control(Destination(), IDC_MAX_FILE_SIZE)));
  Close();
  EXPECT_EQ(StoredString(keys::CropRatio), L"");
  EXPECT_EQ(StoredDword(keys::CropAnchor), 0u);
  EXPECT_EQ(StoredDword(keys::PadCanvas), 0u);
  EXPECT_EQ(StoredString(keys::CanvasColour), L"#FFFFFF");
  EXPECT_EQ(StoredDword(keys::Rotate), 0u);
  EXPECT_EQ(StoredDword(keys::Resolution), 0u);
  EXPECT_EQ(StoredDword(keys::MaxFileSize), 0u);
}

TEST_F(OutputShapePanelsTest, StoredShapeIsShownKeptAsItWasAndChangesAreStored) {
  // A region and a named colour as the command line stores them.
  StoreString(keys::CropRatio, L"800x600+10+20");
  StoreDword(keys::CropAnchor, 2);
  StoreDword(keys::PadCanvas, 1);
  StoreString(keys::CanvasColour, L"none");
  StoreDword(keys::Rotate, 180);
  StoreDword(keys::Resolution, 300);
  StoreDword(keys::MaxFileSize, 250);
  Start();
  EXPECT_EQ(Text(Control(Resizing(), IDC_CROP)), L"800x600+10+20");
  EXPECT_EQ(Text(Control(Resizing(), IDC_ANCHOR)), L"Top right");
  EXPECT_TRUE(Checked(Control(Resizing(), IDC_PAD_CANVAS)));
  // "none" appears as a checked "Transparent" box. Padding is on, so that box can be used, but the
  // colour button stays disabled because a transparent canvas needs no colour.
  EXPECT_TRUE(Checked(Control(Resizing(), IDC_CANVAS_TRANSPARENT)));
  EXPECT_TRUE(Enabled(Control(Resizing(), IDC_CANVAS_TRANSPARENT)));
  EXPECT_FALSE(Enabled(Control(Resizing(), IDC_CANVAS_COLOUR)));
  EXPECT_EQ(Text(Control(Resizing(), IDC_ROTATE)), L"180\u00B0");
  EXPECT_EQ(Text(Control(Resizing(), IDC_RESOLUTION)), L"300");
  EXPECT_TRUE(Checked(Control(Destination(), IDC_MAX_FILE_SIZE_ON)));
  EXPECT_TRUE(Enabled(Control(Destination(), IDC_MAX_FILE_SIZE)));
  EXPECT_EQ(Text(Control(Destination(), IDC_MAX_FILE_SIZE)), L"250");
  Close();
  // No control was touched between Start() and Close(), so this half proves a plain round trip:
  // opening and closing the window must not rewrite settings in another form.
  EXPECT_EQ(StoredString(keys::CropRatio), L"800x600+10+20");
  EXPECT_EQ(StoredDword(keys::CropAnchor), 2u);
  EXPECT_EQ(StoredDword(keys::PadCanvas), 1u);
  EXPECT_EQ(StoredString(keys::CanvasColour), L"none");
  EXPECT_EQ(StoredDword(keys::Rotate), 180u);
  EXPECT_EQ(StoredDword(keys::Resolution), 300u);
  EXPECT_EQ(StoredDword(keys::MaxFileSize), 250u);

  // Starts from what the first close stored. Control handles are fetched again, since the earlier
  // ones belonged to the closed window.
  Start();
  TypeAndLeave(Control(Resizing(), IDC_CROP), L"7:5");
  Choose(Control(Resizing(), IDC_ANCHOR), 8);
  Click(Control(Resizing(), IDC_CANVAS_TRANSPARENT));
  EXPECT_TRUE(Enabled(Control(Resizing(), IDC_CANVAS_COLOUR)));
  // Rotation is stored in degrees, not as a list index: entry 1 is stored as 90. The anchor above
  // is stored as its index, so entry 8 stays 8.
  Choose(Control(Resizing(), IDC_ROTATE), 1);
  SetWindowTextW(Control(Resizing(), IDC_RESOLUTION), L"72");
  // The stored limit of 250 opened this box checked, so the click turns it off and the close
  // stores 0.
  Click(Control(Destination(), IDC_MAX_FILE_SIZE_ON));
  // Off, the limit stays in the box for the next time it is checked.
  EXPECT_FALSE(Enabled(Control(Destination(), IDC_MAX_FILE_SIZE)));
  EXPECT_EQ(Text(Control(Destination(), IDC_MAX_FILE_SIZE)), L"250");
  Close();
  EXPECT_EQ(StoredString(keys::CropRatio), L"7:5");
  EXPECT_EQ(StoredDword(keys::CropAnchor), 8u);
  EXPECT_EQ(StoredString(keys::CanvasColour),
            L"#FFFFFF");  // "none" carried no colour: white
  EXPECT_EQ(StoredDword(keys::Rotate), 90u);
  EXPECT_EQ(StoredDword(keys::Resolution), 72u);
  EXPECT_EQ(StoredDword(keys::MaxFileSize), 0u);
}

TEST_F(OutputShapePanelsTest, UnreadableCropIsRefusedAndNeverStored) {
  StoreString(keys::CropRatio, L"16:9");
  Start();
  HWND crop = Control(Resizing(), IDC_CROP);
  struct Case {
    const wchar_t* typed;
    const wchar_t* shown;  // after leaving the box
  };
  // The order of the cases matters, because a refused text brings back the last accepted one.
  // "abc" and "0:3" return to the stored 16:9, but "16:" comes after an accepted "4:3" and returns
  // to that. "off" and an empty box are accepted and stay as typed.
  for (const Case& c : {Case{L"abc", L"16:9"}, Case{L"0:3", L"16:9"}, Case{L"4:3", L"4:3"}, Case{L"16:", L"4:3"},
                        Case{L"off", L"off"}, Case{L"", L""}}) {
    TypeAndLeave(crop, c.typed);
    EXPECT_EQ(Text(crop), c.shown) << c.typed;
  }
  // The last case left the box empty, so a readable crop is accepted first. The unfinished "3:"
  // then gets no leave notification, and closing has to fall back to 3:2 by itself.
  TypeAndLeave(crop, L"3:2");
  SetWindowTextW(crop, L"3:");  // still in the box when the window closes
  Close();
  EXPECT_EQ(StoredString(keys::CropRatio), L"3:2");

  // Texts the engine cannot read show no crop; so do out-of-list rotations and anchors.
  StoreString(keys::CropRatio, L"wide");
  StoreDword(keys::Rotate, 45);
  StoreDword(keys::CropAnchor, 9);
  Start();
  EXPECT_EQ(Text(Control(Resizing(), IDC_CROP)), L"Off");
  EXPECT_EQ(Text(Control(Resizing(), IDC_ROTATE)), L"0\u00B0");
  EXPECT_EQ(Text(Control(Resizing(), IDC_ANCHOR)), L"Centre");
  Close();
  // Closing stores what was shown, so the unusable values are replaced in the registry by the
  // defaults.
  EXPECT_EQ(StoredString(keys::CropRatio), L"");
  EXPECT_EQ(StoredDword(keys::Rotate), 0u);
  EXPECT_EQ(StoredDword(keys::CropAnchor), 0u);
}

TEST_F(OutputShapePanelsTest, CanvasColourKeepsItsTextUntilTheChoiceChanges) {
  struct Case {
    const wchar_t* stored;
    const wchar_t* kept;     // after a close without changes
    const wchar_t* toggled;  // after "Transparent" is clicked twice, back where it was
  };
  // A readable colour keeps its own spelling, so "Red" is not turned into a hex code, even after
  // two toggles. "bogus" cannot be read and becomes white on the first close. "none" starts out
  // transparent, so its two clicks go off and on again.
  for (const Case& c : {Case{L"#102030", L"#102030", L"#102030"}, Case{L"Red", L"Red", L"Red"},
                        Case{L"bogus", L"#FFFFFF", L"#FFFFFF"}, Case{L"none", L"none", L"none"}}) {
    StoreString(keys::CanvasColour, c.stored);
    // Padding has to be on, because the canvas controls are disabled without it.
    StoreDword(keys::PadCanvas, 1);
    Start();
    Close();
    EXPECT_EQ(StoredString(keys::CanvasColour), c.kept) << c.stored;
    // The second visit loads what the first one stored, so the "bogus" case already starts from
    // white here.
    Start();
    HWND transparent = Control(Resizing(), IDC_CANVAS_TRANSPARENT);
    Click(transparent);
    // Compares the two states instead of fixing one, because the first click checks the box for
    // the three colour cases but unchecks it for "none".
    EXPECT_EQ(Enabled(Control(Resizing(), IDC_CANVAS_COLOUR)), !Checked(transparent)) << c.stored;
    Click(transparent);
    Close();
    EXPECT_EQ(StoredString(keys::CanvasColour), c.toggled) << c.stored;
  }
}

TEST_F(OutputShapePanelsTest, FileSizeLimitIsStoredOnlyWhileChecked) {
  struct Case {
    const wchar_t* typed;
    uint32_t stored;
  };
  // A typed number is stored as it is up to a cap of 4 * 1024 * 1024 = 4194304, which 9999999
  // exceeds. An empty box gives 0, the same value as an unchecked limit.
  for (const Case& c : {Case{L"300", 300u}, Case{L"", 0u}, Case{L"9999999", 4u * 1024 * 1024}}) {
    Start();
    Click(Control(Destination(), IDC_MAX_FILE_SIZE_ON));
    EXPECT_TRUE(Enabled(Control(Destination(), IDC_MAX_FILE_SIZE)));
    SetWindowTextW(Control(Destination(), IDC_MAX_FILE_SIZE), c.typed);
    Close();
    EXPECT_EQ(StoredDword(keys::MaxFileSize), c.stored) << c.typed;
    // Clears the limit for the next pass. With 300 still stored the box would open checked, and
    // the click that should turn it on would turn it off.
    StoreDword(keys::MaxFileSize, 0);
  }
}

}  // namespace
