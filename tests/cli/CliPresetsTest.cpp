// quenvar-cli's presets: a run from a preset gives the bytes of the same options, options
// override it, --save-preset stores what the options give, and the list, delete, export
// and import actions, each refusing what it cannot do with exit status 2 and one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "../engine/EngineTestSupport.h"
#include "CliResult.h"
#include "TempFolder.h"
#include "cli/CliRun.h"
#include "cli/CommandLine.h"
#include "engine/EngineTables.h"
#include "platform/Files.h"
#include "platform/Strings.h"
#include "settings/Presets.h"
#include "settings/RegistryKey.h"
#include "settings/StarterPresets.h"
#include "settings/StoredSettings.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Each test with a registry of its own: a fresh settings folder on POSIX, the program's
// key wiped on Windows.
class CliPresetsTest : public ::testing::Test {
 protected:
  // Starts each test with no stored presets and two small pictures of different kinds, a JPEG
  // photo and a BMP drawing, so a whole conversion yields two files per output.
  void SetUp() override {
    UseFreshRegistry();
    ASSERT_TRUE(platform::CreateFolderWithParents(source));
    WritePicture(source + L"/photo.jpg", MakePhoto(150, 100, 3), kImageJpg);
    WritePicture(source + L"/drawing.bmp", MakeDrawing(64, 40), kImageBmp);
  }
  void TearDown() override {
#ifndef _WIN32
    // The variable belongs to the whole process, so it would otherwise still name this test's
    // folder when later tests run.
    unsetenv("XDG_CONFIG_HOME");
#endif
  }

  // Can be called again in the middle of a test to lose all presets stored so far; the import test
  // uses this to show that a preset came from the file.
  void UseFreshRegistry() {
#ifndef _WIN32
    config_ = std::make_unique<TempFolder>();
    setenv("XDG_CONFIG_HOME", platform::ToUtf8(config_->Path()).c_str(), 1);
#else
    RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\" + kSettingsSubPath).c_str());
#endif
  }

  // Converts the source into a new folder with `options`; the folder's files.
  FileContents Converted(std::vector<std::wstring> options) {
    // A new folder for each call, out1, out2 and so on, so no earlier result is there to be
    // skipped as already existing.
    const std::wstring out = folder / (L"out" + std::to_wstring(++runs_));
    // The source and then the destination follow the options, so callers pass options only.
    options.push_back(source);
    options.push_back(out);
    const CliResult result = RunCli(options);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const FileContents files = CollectFiles(out);
    // Tests compare two results with ==, and two empty ones would match although nothing was
    // converted.
    EXPECT_FALSE(files.empty());
    return files;
  }

  TempFolder folder;
  // Built from `folder`, so it has to stay declared after it.
  const std::wstring source = folder / L"in";

 private:
  // Set only on POSIX, where it holds the settings folder the environment variable points to; on
  // Windows it stays null.
  std::unique_ptr<TempFolder> config_;
  int runs_ = 0;
};

// Applies each starter preset and looks up the resulting numbers in the engine's tables, so a
// preset whose stored number means another format or resize type is found by name.
TEST_F(CliPresetsTest, TheStarterPresetsNameTheFormatsAndResizeTypesOfTheirRecipes) {
  const EngineTables& tables = GetEngineTables();
  const std::map<std::wstring, std::pair<const wchar_t*, const wchar_t*>> expected = {
      {L"Web - AVIF 1920", {L"avif", L"Best Fit"}},
      {L"Email - JPEG under 1 MB", {L"jpg", L"Best Fit"}},
      {L"Archive - JPEG XL lossless", {L"jxl", L"No Resize"}},
      {L"Phone photos to JPEG", {L"jpg", L"No Resize"}},
  };
  for (const auto& [name, values] : StarterPresets()) {
    SCOPED_TRACE(platform::ToUtf8(name));
    ASSERT_TRUE(expected.contains(name));
    SettingsStore store;
    // Defaults go in first and the preset on top, so a setting the preset does not hold still has
    // a value to read.
    PutDefaults(store);
    ApplyPreset(values, store);
    EXPECT_EQ(FormatName(store.Integers(keys::Format)), expected.at(name).first);
    EXPECT_EQ(tables.resizers.At(store.Integers(keys::ResizeType))->Name(), expected.at(name).second);
  }
}

// Each check converts the same two pictures twice, once from the preset and once from options
// spelled out, and compares the files.
TEST_F(CliPresetsTest, ARunFromAPresetGivesTheBytesOfItsOptionsAndLaterOptionsOverrideIt) {
  EXPECT_TRUE(Converted({L"--preset", L"Email - JPEG under 1 MB"}) ==
              Converted({L"-f", L"jpg", L"-Q", L"85", L"--resize", L"2048x2048>", L"--fast-shrink", L"--max-size", L"1M",
                         L"--metadata", L"no-location", L"-n", L"{name}-email.{ext}"}));
  // The name is given in another case and must still be found. -Q 40 and the 50x50 size replace
  // the preset's 85 and 2048x2048, while the ">" on the right-hand side stands for the shrink-only
  // flag that the plain "50x50" on the left does not switch off.
  EXPECT_TRUE(Converted({L"--preset", L"email - jpeg UNDER 1 mb", L"-Q", L"40", L"--resize", L"50x50"}) ==
              Converted({L"-f", L"jpg", L"-Q", L"40", L"--resize", L"50x50>", L"--fast-shrink", L"--metadata",
                         L"no-location", L"-n", L"{name}-email.{ext}"}))
      << "the preset's shrink-only and fast shrink stay on: an option only switches a flag on";
  EXPECT_TRUE(Converted({L"--preset", L"Phone photos to JPEG"}) == Converted({L"-f", L"jpg", L"--keep-dates"}));
}

// Each --preset is one output of the run: the files are those of the presets run one at a
// time, the options apply to each, and -v and the summary name the output of each line.
TEST_F(CliPresetsTest, SeveralPresetsWriteTheFilesOfEachPresetRunAlone) {
  // Not in alphabetical order, so the report's lines below show that outputs keep the order of the
  // command line.
  const std::vector<std::wstring> presets = {L"Web - AVIF 1920", L"Archive - JPEG XL lossless",
                                             L"Email - JPEG under 1 MB"};
  FileContents alone;
  // The same rename template goes to every preset, as it does in the joint run. merge drops a file
  // whose key is already there, so the results must differ in name; the three formats' extensions
  // see to that.
  for (const std::wstring& preset : presets) alone.merge(Converted({L"--preset", preset, L"-n", L"{name}_{#}.{ext}"}));
  const std::wstring out = folder / L"together";
  const CliResult result = RunCli({L"--preset", presets[0], L"--preset", presets[1], L"--preset", presets[2], L"-n",
                                   L"{name}_{#}.{ext}", L"-v", source, out});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(CollectFiles(out) == alone);
  // Three presets times two pictures; fewer would mean that files had collided in the merge.
  EXPECT_EQ(alone.size(), 6u);
  // The report writes paths with "/", as Windows takes them too.
  std::string photo = platform::ToUtf8(source + L"/photo.jpg");
  std::string outPath = platform::ToUtf8(out);
  std::replace(photo.begin(), photo.end(), '\\', '/');
  std::replace(outPath.begin(), outPath.end(), '\\', '/');
  EXPECT_NE(result.out.find("[Archive - JPEG XL lossless] " + photo + ": converted -> " + outPath +
                            "/photo_1.jxl (JPEG data recompressed losslessly)\n"),
            std::string::npos)
      << result.out;
  // Each output has its own summary line, in the order of the --preset options, and counts both
  // pictures.
  EXPECT_NE(result.out.find("Web - AVIF 1920: converted 2, skipped 0 (already exist), not pictures 0, failed 0\n"
                            "Archive - JPEG XL lossless: converted 2,"),
            std::string::npos)
      << result.out;
  // The leading newline ties the match to the start of a line, which the per-output lines do not
  // fit because they begin with the preset's name. The total is 3 * 2 = 6.
  EXPECT_NE(result.out.find("\nconverted 6, skipped 0"), std::string::npos) << result.out;
}

// Saves presets in three ways, from plain options, from another preset plus an option, and from
// shape options, and proves each by converting with it and with the same options written out.
TEST_F(CliPresetsTest, SavePresetStoresWhatTheOptionsGiveAndConvertsNothing) {
  CliResult result = RunCli({L"--save-preset", L"Small PNG", L"-f", L"png", L"--resize", L"40x40", L"--mirror"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "saved preset 'Small PNG'\n");
  result = RunCli({L"--list-presets"});
  // The whole output is compared: the new preset is sorted in among the four starter presets,
  // which are listed although the test began with an empty registry.
  EXPECT_EQ(result.out,
            "Archive - JPEG XL lossless\nEmail - JPEG under 1 MB\nPhone photos to JPEG\nSmall PNG\nWeb - AVIF 1920\n");
  EXPECT_TRUE(Converted({L"--preset", L"Small PNG"}) == Converted({L"-f", L"png", L"--resize", L"40x40", L"--mirror"}));

  // Starting from a preset, with its options on top.
  ASSERT_EQ(RunCli({L"--preset", L"Small PNG", L"--save-preset", L"Small grey PNG", L"--grayscale"}).exitCode, 0);
  // The new preset has to carry the PNG format, size and mirroring of the one it began from as
  // well as the added option.
  EXPECT_TRUE(Converted({L"--preset", L"Small grey PNG"}) ==
              Converted({L"-f", L"png", L"--resize", L"40x40", L"--mirror", L"--grayscale"}));

  // The shape options go into the preset as their settings.
  ASSERT_EQ(RunCli({L"--save-preset", L"Wide", L"--crop", L"16:9", L"--max-size", L"300K", L"--rotate", L"90"}).exitCode,
            0);
  EXPECT_TRUE(Converted({L"--preset", L"Wide"}) ==
              Converted({L"--crop", L"16:9", L"--max-size", L"300K", L"--rotate", L"90"}));

  // The destination is each run's own: the preset holds none.
  PresetValues values;
  // Reads the store directly, since a conversion always passes its own destination and could not
  // show whether the preset held one.
  ASSERT_TRUE(PresetStore(kSettingsSubPath).Read(L"Small PNG", values));
  EXPECT_FALSE(values.contains(keys::DestPath));
  EXPECT_FALSE(values.contains(keys::UseSourceFolder));
  // No option named this setting, so a preset holds settings beyond those typed; it also shows
  // that the two absences above are not due to an empty preset.
  EXPECT_TRUE(values.contains(keys::IncludingSubfolders));
}

// Follows one preset through export, deletion and import. It is spelled "Mine", "mine" and "MINE"
// on the way, and the messages must show the name as it was saved.
TEST_F(CliPresetsTest, DeleteExportAndImportThroughTheCommandLine) {
  ASSERT_EQ(RunCli({L"--save-preset", L"Mine", L"-f", L"gif", L"-d", L"4"}).exitCode, 0);
  // Taken before the export, to be compared with a conversion after the import.
  const FileContents before = Converted({L"--preset", L"Mine"});
  const std::wstring file = folder / L"presets.reg";
  CliResult result = RunCli({L"--export-presets", file});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The four starter presets and "Mine" make five.
  EXPECT_EQ(result.out, "exported 5 presets to " + platform::ToUtf8(file) + "\n");
  // With --preset the export holds that preset alone, and the message switches to the singular.
  result = RunCli({L"--export-presets", folder / L"one.reg", L"--preset", L"mine"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "exported 1 preset to " + platform::ToUtf8(folder / L"one.reg") + "\n");

  result = RunCli({L"--delete-preset", L"MINE"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "deleted preset 'Mine'\n");
  EXPECT_EQ(RunCli({L"--list-presets"}).out.find("Mine"), std::string::npos);

  // After this "Mine" can come only from the file. The deletion alone would not show that, as it
  // leaves the rest of the settings in place.
  UseFreshRegistry();
  result = RunCli({L"--import-presets", folder / L"one.reg"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "imported preset 'Mine'\n");
  EXPECT_TRUE(Converted({L"--preset", L"Mine"}) == before);
  // "Mine" is already stored when the full file is imported, and the list must still show it once.
  EXPECT_EQ(RunCli({L"--import-presets", file}).exitCode, 0);
  EXPECT_EQ(RunCli({L"--list-presets"}).out,
            "Archive - JPEG XL lossless\nEmail - JPEG under 1 MB\nMine\nPhone photos to JPEG\nWeb - AVIF 1920\n");
}

// Runs one table of refused command lines, covering unknown names, options that exclude each
// other, bad preset names and unusable files, with the same three checks for each.
TEST_F(CliPresetsTest, WhatCannotBeDoneExitsWithTwoAndOneLine) {
  // REGEDIT4 is the first line of the older registry export format, so this file can be read but
  // its header is refused.
  ASSERT_TRUE(platform::WriteWholeFileAtomically(folder / L"bad.reg", "REGEDIT4\n"));
  struct Case {
    std::vector<std::wstring> args;
    // Without the "quenvar-cli: " prefix and the final newline, which the loop adds.
    std::string message;
  };
  // In the second case outputs 2 and 3 both write photo.jpg, while output 1 has another extension
  // and does not clash. Presets A and B do not exist, yet the message is about the second
  // --preset, so that check comes before names are looked up. In the same way bad.reg beside
  // --list-presets gives the conflict, not the file's fault. The 65 characters are one more than
  // the limit.
  const Case cases[] = {
      {{L"--preset", L"Nothing", source, folder / L"x"}, "no preset named 'Nothing' (see --list-presets)"},
      {{L"--preset", L"Web - AVIF 1920", L"--preset", L"Email - JPEG under 1 MB", L"--preset", L"Phone photos to JPEG",
        L"-n", L"{name}.{ext}", source},
       "outputs 2 and 3 would write the same files: same destination, rename template, upper-casing and extension "
       "(output N is the N-th --preset)"},
      {{L"--preset", L"Web - AVIF 1920", L"--preset", L"Nothing", source},
       "no preset named 'Nothing' (see --list-presets)"},
      {{L"--save-preset", L"x", L"--preset", L"A", L"--preset", L"B"},
       "a second --preset ('B' after 'A'): --save-preset takes one preset"},
      {{L"--save", L"--preset", L"A", L"--preset", L"B", source},
       "option --save stores one run's settings: it cannot go with a second --preset ('B')"},
      {{L"--delete-preset", L"Nothing"}, "no preset named 'Nothing' (see --list-presets)"},
      {{L"--export-presets", folder / L"x.reg", L"--preset", L"Nothing"}, "no preset named 'Nothing' (see --list-presets)"},
      {{L"--save-preset", L"a\\b"}, "bad preset name 'a\\b': a preset name cannot hold a \"\\\""},
      {{L"--save-preset", std::wstring(65, L'x')},
       "bad preset name '" + std::string(65, 'x') + "': a preset name has at most 64 characters"},
      {{L"--save-preset", L""}, "bad preset name '': a preset needs a name"},
      {{L"--save-preset", L"x", source}, "option --save-preset converts nothing and takes no SOURCE or DEST ('" +
                                             platform::ToUtf8(source) + "')"},
      {{L"--list-presets", L"--import-presets", folder / L"bad.reg"},
       "option --import-presets cannot go with --list-presets"},
      {{L"--help", L"--list-presets"}, "option --list-presets cannot go with --help"},
      {{L"--preset", L"Mine", L"--list-presets"}, "option --preset cannot go with --list-presets"},
      {{L"--import-presets", folder / L"bad.reg"},
       "preset file " + platform::ToUtf8(folder / L"bad.reg") +
           " refused: not a registry export (its first line is not \"Windows Registry Editor Version 5.00\")"},
      {{L"--import-presets", folder / L"missing.reg"},
       "preset file " + platform::ToUtf8(folder / L"missing.reg") + " refused: cannot read " +
           platform::ToUtf8(folder / L"missing.reg")},
  };
  for (const Case& c : cases) {
    const CliResult result = RunCli(c.args);
    EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(c.args);
    // Equality with the whole error text, not a search in it, is what holds the refusal to a
    // single line.
    EXPECT_EQ(result.err, "quenvar-cli: " + c.message + "\n");
    // Nothing may reach the standard output, so a refused --list-presets must not have printed its
    // list first.
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
}

}  // namespace
