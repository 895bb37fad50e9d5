/*
 * Checks how quenvar-cli's arguments become a request and then stored settings, without converting
 * a picture. ParseCommandLine fills a CliRequest or gives an error text, and ApplyToStore writes
 * the request over a store that already holds defaults or saved values. Describe turns a store
 * into a map of texts, so that a test can compare every stored setting at once and notice one that
 * changed by mistake. The geometry forms and the step from a source file to its folder are tested
 * directly.
 */
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <map>

#include "TempFolder.h"
#include "cli/Geometry.h"
#include "engine/Resizers.h"
#include "platform/Files.h"
#include "settings/StoredSettings.h"

namespace {

using Values = std::map<std::wstring, std::wstring>;

// Every stored setting as text, to compare whole stores.
Values Describe(SettingsStore& store) {
  // Goes by the table of stored settings, so a setting added there is compared without a change
  // here. Values become text by kind: the integer 4 is "4" and a flag is "true" or "false".
  Values values;
  for (const StoredSetting& setting : kStoredSettings) {
    switch (setting.kind) {
      case SettingKind::String:
        values[setting.key] = store.Strings(setting.key);
        break;
      case SettingKind::Integer:
        values[setting.key] = std::to_wstring(store.Integers(setting.key));
        break;
      case SettingKind::Flag:
        values[setting.key] = store.Flags(setting.key) ? L"true" : L"false";
        break;
    }
  }
  return values;
}

// Takes the arguments through the same steps for each case: parse, fill in the defaults, then
// apply the request over them. The defaults have to come first, or they would wipe out what the
// options set.
Values StoreAfter(const std::vector<std::wstring>& args) {
  CliRequest request;
  std::wstring error;
  // ASSERT needs a function that returns nothing, so a failed parse is recorded here and the
  // function still returns a store.
  EXPECT_TRUE(ParseCommandLine(args, request, error)) << testing::PrintToString(error);
  SettingsStore store;
  PutDefaults(store);
  ApplyToStore(request, store);
  return Describe(store);
}

// `changes` lists every setting that the options alter. An empty map says that they alter none.
struct OptionCase {
  std::vector<std::wstring> options;
  Values changes;  // against a run with SOURCE only
};

TEST(CommandLine, EveryOptionMapsToItsSetting) {
  // The starting point for all the cases below. It is itself checked against the plain defaults,
  // so an unintended change made by every run cannot hide in it.
  const Values base = StoreAfter({L"src"});
  Values expectedBase;
  {
    SettingsStore defaults;
    PutDefaults(defaults);
    expectedBase = Describe(defaults);
  }
  // These four settings are where a run with nothing but SOURCE departs from the defaults.
  expectedBase[L"SourcePath"] = L"src";
  expectedBase[L"DestPath"] = L"src";  // no DEST: the source folder itself
  expectedBase[L"UseSourceFolder"] = L"true";
  expectedBase[L"NavigateAfterConversion"] = L"false";  // off unless --open
  EXPECT_EQ(base, expectedBase);

  // Some stored values differ from what is typed. A depth of 24 is stored as 9, while 4 stays 4.
  // MaxFileSize is in kilobytes, so 2M becomes 2 * 1024 = 2048. A final > adds ShrinkOnly to
  // whatever resize stands before it. --pad uses the same Width and Height as the resize box, but
  // does not set ResizeType itself. Colour names are stored as their code, as black is as #000000.
  const OptionCase cases[] = {
      {{L"dst"}, {{L"DestPath", L"dst"}, {L"UseSourceFolder", L"false"}}},
      {{L"-f", L"png"}, {{L"Format", L"4"}}},
      {{L"--format=JPG"}, {{L"Format", L"3"}}},
      {{L"--format", L"12"}, {{L"Format", L"12"}}},
      {{L"-f", L"wbmp"}, {{L"Format", L"12"}}},
      {{L"-f", L"j2c"}, {{L"Format", L"9"}}},
      {{L"-f", L"keep"}, {{L"Format", L"0"}}},
      {{L"-r"}, {{L"IncludingSubfolders", L"true"}}},
      {{L"--recursive"}, {{L"IncludingSubfolders", L"true"}}},
      {{L"-s"}, {{L"SaveFolderStructure", L"true"}}},
      {{L"--keep-structure"}, {{L"SaveFolderStructure", L"true"}}},
      {{L"-n", L"{name}_{##}.{ext}"}, {{L"RenameCommand", L"{name}_{##}.{ext}"}}},
      {{L"--rename="}, {{L"RenameCommand", L""}}},
      {{L"-u"}, {{L"FileNameUppercase", L"true"}}},
      {{L"-o"}, {{L"OverwriteExistingFile", L"true"}}},
      {{L"--overwrite"}, {{L"OverwriteExistingFile", L"true"}}},
      {{L"--resize", L"50%"}, {{L"ResizeType", L"1"}, {L"Percentage", L"50"}}},
      {{L"--resize", L"800x600!"}, {{L"ResizeType", L"2"}, {L"Width", L"800"}, {L"Height", L"600"}}},
      {{L"--resize", L"320"}, {{L"ResizeType", L"3"}, {L"Width", L"320"}}},
      {{L"--resize", L"320x"}, {{L"ResizeType", L"3"}, {L"Width", L"320"}}},
      {{L"--resize", L"x240"}, {{L"ResizeType", L"4"}, {L"Height", L"240"}}},
      {{L"--resize", L"640x480"}, {{L"ResizeType", L"5"}, {L"Width", L"640"}, {L"Height", L"480"}}},
      {{L"--resize", L"none"}, {{L"ResizeType", L"0"}}},
      {{L"-d", L"4"}, {{L"BPP", L"4"}}},
      {{L"--depth", L"24"}, {{L"BPP", L"9"}}},
      {{L"-d", L"keep"}, {{L"BPP", L"0"}}},
      {{L"--normalize"}, {{L"Normalize", L"true"}}},
      {{L"--grayscale"}, {{L"GrayScale", L"true"}}},
      {{L"--negative"}, {{L"Negative", L"true"}}},
      {{L"--mirror"}, {{L"Mirror", L"true"}}},
      {{L"--flip"}, {{L"Flip", L"true"}}},
      {{L"--open"}, {{L"NavigateAfterConversion", L"true"}}},
      {{L"-Q", L"50"}, {{L"Quality", L"50"}}},
      {{L"--quality=1"}, {{L"Quality", L"1"}}},
      {{L"--quality", L"100"}, {{L"Quality", L"100"}}},
      {{L"--shrink-only"}, {{L"ShrinkOnly", L"true"}}},
      {{L"--resize", L"1000x1000>"},
       {{L"ResizeType", L"5"}, {L"Width", L"1000"}, {L"Height", L"1000"}, {L"ShrinkOnly", L"true"}}},
      {{L"--resize", L"50%>"}, {{L"ResizeType", L"1"}, {L"Percentage", L"50"}, {L"ShrinkOnly", L"true"}}},
      {{L"--resize", L"800x600!>"},
       {{L"ResizeType", L"2"}, {L"Width", L"800"}, {L"Height", L"600"}, {L"ShrinkOnly", L"true"}}},
      {{L"--metadata", L"keep"}, {{L"Metadata", L"0"}}},
      {{L"--metadata", L"no-location"}, {{L"Metadata", L"1"}}},
      {{L"--metadata=none"}, {{L"Metadata", L"2"}}},
      {{L"--raw", L"auto"}, {{L"RawDevelop", L"0"}}},
      {{L"--raw", L"preview"}, {{L"RawDevelop", L"1"}}},
      {{L"--raw=full"}, {{L"RawDevelop", L"2"}}},
      {{L"--frames", L"first"}, {{L"Frames", L"0"}}},
      {{L"--frames=each"}, {{L"Frames", L"1"}}},
      {{L"--keep-dates"}, {{L"KeepFileDates", L"true"}}},
      {{L"--resize", L"1200x1200^"}, {{L"ResizeType", L"6"}, {L"Width", L"1200"}, {L"Height", L"1200"}}},
      {{L"--max-size", L"300K"}, {{L"MaxFileSize", L"300"}}},
      {{L"--max-size=2M"}, {{L"MaxFileSize", L"2048"}}},
      {{L"--crop", L"16:9"}, {{L"CropRatio", L"16:9"}}},
      {{L"--crop", L"800x600+10+20"}, {{L"CropRatio", L"800x600+10+20"}}},
      {{L"--anchor", L"northeast"}, {{L"CropAnchor", L"2"}}},
      {{L"--pad", L"1200x1200"}, {{L"PadCanvas", L"true"}, {L"Width", L"1200"}, {L"Height", L"1200"}}},
      {{L"--pad", L"1200x800:none"},
       {{L"PadCanvas", L"true"}, {L"Width", L"1200"}, {L"Height", L"800"}, {L"CanvasColour", L"none"}}},
      {{L"--resize", L"1200x1200", L"--pad", L"1200x1200:black"},
       {{L"ResizeType", L"5"}, {L"PadCanvas", L"true"}, {L"Width", L"1200"}, {L"Height", L"1200"},
        {L"CanvasColour", L"#000000"}}},
      {{L"--rotate", L"90"}, {{L"Rotate", L"90"}}},
      {{L"--dpi", L"300"}, {{L"Resolution", L"300"}}},
      {{L"--fast-shrink"}, {{L"ShrinkOnLoad", L"true"}}},
      {{L"-q", L"-v", L"--save", L"-j", L"3"}, {}},  // no setting of their own
  };
  for (const OptionCase& c : cases) {
    // SOURCE goes first, so each case also shows that options are accepted after it, and a bare
    // `dst` is taken as DEST.
    std::vector<std::wstring> args = {L"src"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    Values expected = base;
    // Laid over a copy of the base, so the comparison fails both when the option misses its
    // setting and when it touches another one.
    for (const auto& [key, value] : c.changes) expected[key] = value;
    EXPECT_EQ(StoreAfter(args), expected) << testing::PrintToString(c.options);
  }
}

// Fills a store with values as if they had been saved, applies a request with --saved and one
// option, and expects that option's setting alone to change.
TEST(CommandLine, SavedSettingsKeepTheirValuesUnlessAnOptionOverridesThem) {
  CliRequest request;
  std::wstring error;
  ASSERT_TRUE(ParseCommandLine({L"--saved", L"-f", L"gif", L"src", L"dst"}, request, error));
  SettingsStore store;
  PutDefaults(store);
  store.SetInteger(keys::Format, 4);
  store.SetInteger(keys::BPP, 8);
  // A run without --saved turns this off, so finding it still on afterwards shows that --saved
  // holds back the command line's own defaults too.
  store.SetFlag(keys::NavigateAfterConversion, true);
  store.SetFlag(keys::Mirror, true);
  store.SetInteger(keys::Quality, 35);
  store.SetInteger(keys::Metadata, 2);
  store.SetFlag(keys::ShrinkOnly, true);
  store.SetFlag(keys::KeepFileDates, true);
  store.SetFlag(keys::ShrinkOnLoad, true);
  // Of the values above only Format is named by an option, so it goes from 4 to 2, the number of
  // gif, and the rest must stay.
  ApplyToStore(request, store);
  EXPECT_EQ(store.Integers(keys::Quality), 35);
  EXPECT_EQ(store.Integers(keys::Metadata), 2);
  EXPECT_TRUE(store.Flags(keys::ShrinkOnly));
  EXPECT_TRUE(store.Flags(keys::KeepFileDates));
  EXPECT_TRUE(store.Flags(keys::ShrinkOnLoad));
  EXPECT_EQ(store.Integers(keys::Format), 2);
  EXPECT_EQ(store.Integers(keys::BPP), 8);
  EXPECT_TRUE(store.Flags(keys::NavigateAfterConversion));
  EXPECT_TRUE(store.Flags(keys::Mirror));
}

TEST(CommandLine, UsageErrorsNameTheProblem) {
  struct Case {
    std::vector<std::wstring> args;
    const wchar_t* message;
  };
  // The messages are compared word for word, including the argument quoted as it was typed, so a
  // change of wording has to be made here too. Some rows mark edges: `-Q -5` takes -5 as the value
  // and not as an option, `None` is refused although `--format=JPG` is accepted, and --memory
  // takes no unit although --max-size does. A --pad that differs from the --resize box is an error
  // because both are stored in the same Width and Height.
  const Case cases[] = {
      {{}, L"missing SOURCE folder (try --help)"},
      {{L"--bogus", L"src"}, L"unknown option '--bogus' (try --help)"},
      {{L"-x", L"src"}, L"unknown option '-x' (try --help)"},
      {{L"-f", L"heic", L"src"}, L"unknown format 'heic' (see --list-formats)"},
      {{L"-f", L"99", L"src"}, L"unknown format '99' (see --list-formats)"},
      {{L"-d", L"16", L"src"}, L"bad colour depth '16' (keep, 1 to 8 or 24)"},
      {{L"--resize", L"50x50x50", L"src"},
       L"bad geometry '50x50x50' (N%, WxH!, W, Wx, xH, WxH, WxH^ or none, > to only shrink; sizes 1 to 10000)"},
      {{L"-Q", L"0", L"src"}, L"bad quality '0' (1 to 100)"},
      {{L"--quality=101", L"src"}, L"bad quality '101' (1 to 100)"},
      {{L"-Q", L"high", L"src"}, L"bad quality 'high' (1 to 100)"},
      {{L"-Q", L"-5", L"src"}, L"bad quality '-5' (1 to 100)"},
      {{L"--metadata", L"all", L"src"}, L"bad metadata choice 'all' (keep, no-location or none)"},
      {{L"--metadata", L"None", L"src"}, L"bad metadata choice 'None' (keep, no-location or none)"},
      {{L"src", L"--metadata"}, L"option --metadata needs a value"},
      {{L"--raw", L"develop", L"src"}, L"bad raw choice 'develop' (auto, preview or full)"},
      {{L"src", L"--raw"}, L"option --raw needs a value"},
      {{L"--frames", L"all", L"src"}, L"bad frames choice 'all' (first or each)"},
      {{L"--keep-dates=yes", L"src"}, L"option --keep-dates takes no value"},
      {{L"src", L"-f"}, L"option -f needs a value"},
      {{L"--recursive=yes", L"src"}, L"option --recursive takes no value"},
      {{L"a", L"b", L"c"}, L"too many arguments: 'c' (expected SOURCE [DEST])"},
      {{L"-j", L"0", L"src"}, L"bad number of files at once '0' (1 to 64)"},
      {{L"--jobs=65", L"src"}, L"bad number of files at once '65' (1 to 64)"},
      {{L"-j", L"two", L"src"}, L"bad number of files at once 'two' (1 to 64)"},
      {{L"--memory", L"0", L"src"}, L"bad memory budget '0' (megabytes, 1 or more)"},
      {{L"--memory=1G", L"src"}, L"bad memory budget '1G' (megabytes, 1 or more)"},
      {{L"--max-size", L"0", L"src"}, L"bad file size '0' (such as 300K or 2M, or a number of KB; above 0)"},
      {{L"--max-size", L"big", L"src"}, L"bad file size 'big' (such as 300K or 2M, or a number of KB; above 0)"},
      {{L"--crop", L"16x9", L"src"}, L"bad crop '16x9' (a shape W:H such as 16:9, or a region WxH+X+Y)"},
      {{L"--anchor", L"top", L"src"},
       L"bad anchor 'top' (center, north, northeast, east, southeast, south, southwest, west or northwest)"},
      {{L"--pad", L"1200", L"src"},
       L"bad canvas '1200' (WxH or WxH:COLOUR, COLOUR as #RRGGBB, a name such as white, or none)"},
      {{L"--pad", L"1200x1200:pink", L"src"},
       L"bad canvas '1200x1200:pink' (WxH or WxH:COLOUR, COLOUR as #RRGGBB, a name such as white, or none)"},
      {{L"--resize", L"800x800", L"--pad", L"1200x1200", L"src"},
       L"--pad 1200x1200 and the --resize box differ (the canvas is the resize box)"},
      {{L"--rotate", L"45", L"src"}, L"bad rotation '45' (90, 180 or 270)"},
      {{L"--dpi", L"0", L"src"}, L"bad resolution '0' (dots per inch, 1 to 65535)"},
  };
  for (const Case& c : cases) {
    // A new request and error for each case, so that nothing left from one can satisfy the next.
    CliRequest request;
    std::wstring error;
    EXPECT_FALSE(ParseCommandLine(c.args, request, error)) << testing::PrintToString(c.args);
    EXPECT_EQ(error, c.message) << testing::PrintToString(c.args);
  }
}

TEST(CommandLine, FilesAtOnceAndTheirMemoryComeFromTheOptionsOrTheMachine) {
  struct Case {
    std::vector<std::wstring> args;
    int filesAtOnce;           // 0: one per core
    uint64_t memoryMegabytes;  // 0: a quarter of the memory
  };
  // Both numbers are read from the request, because they are not among the stored settings. That
  // is why -j 3 changes nothing in the option table above. The last row uses the highest number of
  // files and the lowest budget that are accepted.
  const Case cases[] = {
      {{L"src"}, 0, 0},
      {{L"-j", L"1", L"src"}, 1, 0},
      {{L"--jobs", L"4", L"--memory", L"1024", L"src"}, 4, 1024},
      {{L"--jobs=64", L"--memory=1", L"src"}, 64, 1},
  };
  for (const Case& c : cases) {
    CliRequest request;
    std::wstring error;
    ASSERT_TRUE(ParseCommandLine(c.args, request, error)) << testing::PrintToString(error);
    EXPECT_EQ(request.filesAtOnce, c.filesAtOnce) << testing::PrintToString(c.args);
    EXPECT_EQ(request.memoryMegabytes, c.memoryMegabytes) << testing::PrintToString(c.args);
  }
}

TEST(CommandLine, InformationActionsNeedNoSource) {
  // The same request serves all three parses, so the second has to replace the action that the
  // first one left.
  CliRequest request;
  std::wstring error;
  ASSERT_TRUE(ParseCommandLine({L"--list-formats"}, request, error));
  EXPECT_EQ(request.action, CliRequest::Action::ListFormats);
  ASSERT_TRUE(ParseCommandLine({L"-h"}, request, error));
  EXPECT_EQ(request.action, CliRequest::Action::Help);
  // After -- nothing is read as an option, which is how a folder whose name starts with a dash can
  // be given.
  ASSERT_TRUE(ParseCommandLine({L"--", L"-odd-name"}, request, error));
  EXPECT_EQ(request.source, L"-odd-name");
}

TEST(Geometry, AcceptsTheImageMagickFormsOnly) {
  struct Case {
    const wchar_t* text;
    bool valid;
    int32_t resizeType;
  };
  // The rows come in pairs around the limits: 10000% is accepted and 10001% is not, and
  // 99999999999 is more than a 32-bit number holds. The signs have a fixed order: > comes last and
  // once, while ! and ^ need both sizes and exclude each other. The x must be a small letter, and
  // `none` takes no sign.
  const Case cases[] = {
      {L"50%", true, kResizePercentage},  {L"10000%", true, kResizePercentage},
      {L"0%", false, 0},                  {L"10001%", false, 0},
      {L"%", false, 0},                   {L"-5%", false, 0},
      {L"640x480!", true, kResizeExactSize}, {L"640x!", false, 0},
      {L"x480!", false, 0},               {L"640", true, kResizeFixedWidth},
      {L"640x", true, kResizeFixedWidth}, {L"x480", true, kResizeFixedHeight},
      {L"640x480", true, kResizeBestFit}, {L"x", false, 0},
      {L"", false, 0},                    {L"640X480", false, 0},
      {L"6a0", false, 0},                 {L"99999999999", false, 0},
      {L"none", true, kResizeNone},       {L" 640", false, 0},
      {L"640x480>", true, kResizeBestFit}, {L"50%>", true, kResizePercentage},
      {L"x480>", true, kResizeFixedHeight}, {L"640x480!>", true, kResizeExactSize},
      {L"none>", false, 0},               {L">", false, 0},
      {L"640x480>>", false, 0},           {L"640>x480", false, 0},
      {L"640x480>!", false, 0},           {L"1200x1200^", true, kResizeFill},
      {L"1200x1200^>", true, kResizeFill}, {L"1200x^", false, 0},
      {L"x1200^", false, 0},              {L"1200x1200!^", false, 0},
  };
  for (const Case& c : cases) {
    ResizeChoice choice;
    EXPECT_EQ(ParseGeometry(c.text, choice), c.valid) << testing::PrintToString(std::wstring(c.text));
    // A refused text makes no promise about what is left in `choice`, so it is looked at only
    // after success.
    if (c.valid) {
      EXPECT_EQ(choice.resizeType, c.resizeType) << testing::PrintToString(std::wstring(c.text));
      // The expected flag is taken from the text itself, so the table needs no column for it:
      // 640x480!> shrinks only, 640x480! does not.
      EXPECT_EQ(choice.shrinkOnly, std::wstring(c.text).ends_with(L'>')) << testing::PrintToString(std::wstring(c.text));
    }
  }
}

TEST(CommandLine, SourceNamingAFileStandsForItsFolder) {
  TempFolder folder;
  // The file has to exist, because the path is judged by what is on the disk and not by its
  // extension.
  ASSERT_TRUE(platform::WriteWholeFileAtomically(folder / L"a.jpg", "x"));
  // The folder of a file comes back with its final slash, while a path that already is a folder
  // comes back as it was given.
  EXPECT_EQ(SourceFolderOf(folder / L"a.jpg"), folder.Path() + L"/");
  EXPECT_EQ(SourceFolderOf(folder.Path()), folder.Path());
  // A path that leads to nothing is also returned unchanged, and is not cut down to a parent
  // folder that the user did not ask to convert.
  EXPECT_EQ(SourceFolderOf(folder / L"missing.jpg"), folder / L"missing.jpg");
}

}  // namespace
