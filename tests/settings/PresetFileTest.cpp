// Presets exported to a file in the registry-export syntax and imported again: into a
// fresh settings folder the same settings come back; a file that is not an export of
// presets is refused whole, with the reason.
#include "settings/PresetFile.h"

#include "SettingsTestSupport.h"
#include "TempFolder.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "settings/RegistryKey.h"
#include "settings/StoredSettings.h"

namespace {

using PresetFileTest = RegistryTest;

// A store with nothing but defaults, so that whatever differs after a load came from the preset.
SettingsStore Defaults() {
  SettingsStore store;
  PutDefaults(store);
  return store;
}

// The check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
// After a failed read the test goes on with whatever text there is.
std::string FileText(const std::wstring& path) {
  std::string text;
  EXPECT_TRUE(platform::ReadWholeFile(path, text));
  return text;
}

// Three tests complete this path with their own name as literal text. It has to match the key that
// the fixture's subPath leads to, or the import refuses the section as no preset of this program.
const std::string kSection = "[HKEY_CURRENT_USER\\Software\\QuenvarTests\\PresetFileTest.";

// Saves two presets, exports everything, switches to an empty registry and imports there. The
// snapshot in saved is the reference for both the raw values and the settings they produce.
TEST_F(PresetFileTest, ExportedPresetsComeBackWithTheSameSettingsInAFreshStore) {
  TempFolder files;
  std::map<std::wstring, PresetValues> saved;
  {
    const PresetStore presets(subPath);
    SettingsStore store = Defaults();
    // Quotes, backslashes and characters outside ASCII all need care in the export syntax; the
    // negative width has to pass through an unsigned dword and keep its sign.
    store.SetString(keys::DestPath, L"C:\\Web \"site\"\\img \u00e9\u65e5");
    store.SetString(keys::RenameCommand, L"{name}_[w]=\\{ext}");
    store.SetString(keys::CanvasColour, L"none");
    store.SetInteger(keys::Width, -3);
    store.SetFlag(keys::Mirror, true);
    ASSERT_TRUE(presets.Save(L"Caf\u00e9 ] [x] = \"quoted\" ../up", store));
    // The two saved presets differ in quality alone, so mixing them up during export or import
    // would show in the comparison.
    store.SetInteger(keys::Quality, 1);
    ASSERT_TRUE(presets.Save(L"a/b %41", store));
    for (const std::wstring& name : presets.Names()) ASSERT_TRUE(presets.Read(name, saved[name]));
    std::wstring error;
    // An empty list of names exports every preset, the starter ones included, as the check for
    // "Web - AVIF 1920" below confirms.
    ASSERT_TRUE(ExportPresets(presets, {}, files / L"all.reg", error)) << platform::ToUtf8(error);
  }
  const std::string text = FileText(files / L"all.reg");
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n\n" + kSection, 0), 0u);
  EXPECT_NE(text.find("\\Presets\\Web - AVIF 1920]\n"), std::string::npos);

  // Another user's registry: a fresh settings folder, or another program key on Windows.
  TempFolder freshConfig;
#ifndef _WIN32
  setenv("XDG_CONFIG_HOME", platform::ToUtf8(freshConfig.Path()).c_str(), 1);
#else
  // Deleting the whole test key gives the same fresh start while subPath stays valid, so the key
  // paths in the file still match.
  ASSERT_TRUE(platform::DeleteRegistryKey(L"Software\\" + subPath));
#endif
  const PresetStore fresh(subPath);
  // This preset exists before the import with quality 5. The comparison with the saved values
  // below fails if the old value wins.
  ASSERT_TRUE(fresh.Write(L"Web - AVIF 1920", {{keys::Quality, DwordValue(5)}})) << "replaced by the import";
  PresetImport imported;
  std::wstring error;
  ASSERT_TRUE(ImportPresets(fresh, files / L"all.reg", imported, error)) << platform::ToUtf8(error);
  EXPECT_EQ(imported.names.size(), saved.size());
  EXPECT_TRUE(imported.skipped.empty());
  EXPECT_EQ(fresh.Names().size(), saved.size());
  for (const auto& [name, values] : saved) {
    PresetValues back;
    ASSERT_TRUE(fresh.Read(name, back)) << platform::ToUtf8(name);
    EXPECT_EQ(back, values) << platform::ToUtf8(name);
    // Equal raw values are not taken as enough. The saved values are applied directly to one
    // default store, the imported preset is loaded into another, and both must yield the same
    // settings.
    SettingsStore original = Defaults();
    SettingsStore loaded = Defaults();
    ApplyPreset(values, original);
    ASSERT_TRUE(fresh.Load(name, loaded));
    EXPECT_EQ(PresetValuesOf(loaded), PresetValuesOf(original)) << platform::ToUtf8(name);
  }
}

TEST_F(PresetFileTest, OnePresetMayGoAloneAndAMissingOneIsNamed) {
  TempFolder files;
  const PresetStore presets(subPath);
  std::wstring error;
  // The name is asked for in another case; the exported key must carry the stored spelling.
  ASSERT_TRUE(ExportPresets(presets, {L"email - jpeg UNDER 1 mb"}, files / L"one.reg", error));
  const std::string text = FileText(files / L"one.reg");
  // The first and the last "[" being the same one proves that the file holds a single section.
  EXPECT_EQ(text.find('['), text.rfind('[')) << text;
  EXPECT_NE(text.find("\\Presets\\Email - JPEG under 1 MB]\n\"BPP\"=dword:00000000\n"), std::string::npos) << text;
  // 1024 is 0x400, written with eight hex digits.
  EXPECT_NE(text.find("\"MaxFileSize\"=dword:00000400\n"), std::string::npos);
  EXPECT_EQ(text.find("DestPath"), std::string::npos) << "a starter preset holds no folder";

  // An unknown name has to fail before the file is created, so no empty export is left behind.
  EXPECT_FALSE(ExportPresets(presets, {L"Nothing"}, files / L"none.reg", error));
  EXPECT_EQ(error, L"no preset named 'Nothing'");
  EXPECT_FALSE(platform::FileExists(files / L"none.reg"));
  // The target folder does not exist, and the export reports failure instead of creating it.
  EXPECT_FALSE(ExportPresets(presets, {}, files / L"missing/folder/x.reg", error));
}

TEST_F(PresetFileTest, UnknownValuesAndWrongTypesAreLeftOutAndNamed) {
  TempFolder files;
  const PresetStore presets(subPath);
  const std::string prefix = kSection + "UnknownValuesAndWrongTypesAreLeftOutAndNamed\\Presets\\";
  // Only Quality is usable, 0x21 being 33. Format is a number given as text, SourcePath is a
  // setting that presets do not hold, and the last name is unknown.
  ASSERT_TRUE(platform::WriteWholeFileAtomically(files / L"in.reg",
                                                 "Windows Registry Editor Version 5.00\r\n\r\n" + prefix +
                                                     "Mine]\r\n"
                                                     "\"Quality\"=dword:00000021\r\n"
                                                     "\"Format\"=\"16\"\r\n"
                                                     "\"SourcePath\"=\"C:\\\\Photos\"\r\n"
                                                     "\"FromANewerVersion\"=dword:00000001\r\n"));
  PresetImport imported;
  std::wstring error;
  ASSERT_TRUE(ImportPresets(presets, files / L"in.reg", imported, error)) << platform::ToUtf8(error);
  EXPECT_EQ(imported.names, std::vector<std::wstring>{L"Mine"});
  // Each entry reads "preset: value". The order is by value name, not by place in the file, where
  // SourcePath comes before FromANewerVersion.
  EXPECT_EQ(imported.skipped, (std::vector<std::wstring>{L"Mine: Format", L"Mine: FromANewerVersion", L"Mine: SourcePath"}));
  PresetValues values;
  ASSERT_TRUE(presets.Read(L"Mine", values));
  EXPECT_EQ(values, (PresetValues{{keys::Quality, DwordValue(33)}}));
}

TEST_F(PresetFileTest, TheRegistryEditorsOwnExportIsRead) {
  TempFolder files;
  const PresetStore presets(subPath);
  const std::string prefix = kSection + "TheRegistryEditorsOwnExportIsRead\\Presets";
  // The registry editor also writes a section for the Presets key itself. It has no values and
  // must be passed over, not taken for a preset or refused.
  const std::string utf8 = "Windows Registry Editor Version 5.00\r\n\r\n" + prefix + "]\r\n\r\n" + prefix +
                           "\\Caf\xC3\xA9]\r\n\"Quality\"=dword:00000021\r\n\r\n";
  const std::u16string units = platform::ToUtf16(platform::FromUtf8(utf8));
  // The editor saves UTF-16 with the low byte first, announced by the bytes FF FE. The loop below
  // writes each unit in that order, so U+00E9 becomes E9 00.
  std::string utf16 = "\xFF\xFE";
  for (char16_t unit : units) {
    utf16 += static_cast<char>(unit & 0xFF);
    utf16 += static_cast<char>(unit >> 8);
  }
  ASSERT_TRUE(platform::WriteWholeFileAtomically(files / L"regedit.reg", utf16));
  PresetImport imported;
  std::wstring error;
  ASSERT_TRUE(ImportPresets(presets, files / L"regedit.reg", imported, error)) << platform::ToUtf8(error);
  EXPECT_EQ(imported.names, std::vector<std::wstring>{L"Caf\u00e9"});
}

TEST_F(PresetFileTest, AFileThatIsNoExportOfPresetsIsRefusedWholeWithTheReason) {
  TempFolder files;
  const PresetStore presets(subPath);
  // Compared again after each refused file, to show that nothing was added or removed.
  const std::vector<std::wstring> before = presets.Names();
  const std::string header = "Windows Registry Editor Version 5.00\n\n";
  const std::string presetsKey = kSection + "AFileThatIsNoExportOfPresetsIsRefusedWholeWithTheReason\\Presets\\";
  // A valid section placed ahead of the fault in most cases. An import that wrote presets as it
  // went would leave "Good" behind.
  const std::string good = presetsKey + "Good]\n\"Quality\"=dword:00000021\n\n";
  struct Case {
    const char* what;
    std::string text;
    std::wstring error;
  };
  const Case cases[] = {
      {"no header", "[" + good, L"not a registry export (its first line is not \"Windows Registry Editor Version 5.00\")"},
      {"empty", "", L"not a registry export (its first line is not \"Windows Registry Editor Version 5.00\")"},
      {"only the header", header, L"the file holds no preset"},
      {"a damaged line", header + good + "\"Width\"=dword:zz\n", L"line 6: not a value in the export syntax"},
      {"a value before a key", header + "\"Width\"=dword:00000001\n" + good, L"line 3: a value before the first key"},
      {"another root", header + good + "[HKEY_LOCAL_MACHINE\\Software\\X]\n", L"line 6: a key outside HKEY_CURRENT_USER"},
      {"an unclosed key", header + good + "[HKEY_CURRENT_USER\\Software\n", L"line 6: a key without its ']'"},
      {"another program", header + good + "[HKEY_CURRENT_USER\\Software\\Other\\Presets\\X]\n\"Quality\"=dword:1\n",
       L"[HKEY_CURRENT_USER\\Software\\Other\\Presets\\X] is no preset of this program"},
      {"a nested key", header + good + presetsKey + "a\\b]\n\"Quality\"=dword:1\n",
       L"preset 'a\\b': a preset name cannot hold a \"\\\""},
      {"a name too long", header + good + presetsKey + std::string(65, 'n') + "]\n\"Quality\"=dword:1\n",
       L"preset '" + std::wstring(65, L'n') + L"': a preset name has at most 64 characters"},
      {"nothing known", header + good + presetsKey + "Empty]\n\"Other\"=dword:1\n",
       L"preset 'Empty' holds no setting this program knows"},
  };
  // Every case overwrites the same file; the trace tells which one failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(platform::WriteWholeFileAtomically(files / L"bad.reg", c.text));
    PresetImport imported;
    std::wstring error;
    EXPECT_FALSE(ImportPresets(presets, files / L"bad.reg", imported, error));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(imported.names.empty());
    EXPECT_EQ(presets.Names(), before);
  }
  PresetImport imported;
  std::wstring error;
  EXPECT_FALSE(ImportPresets(presets, files / L"missing.reg", imported, error));
  EXPECT_EQ(error, L"cannot read " + (files / L"missing.reg"));
}

}  // namespace
