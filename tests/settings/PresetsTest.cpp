// Presets in the registry: the starter presets of a first start, saving and loading every
// conversion setting, presets that hold fewer, the names that are refused, names that
// differ in case alone, and lists of names in one text.
#include "settings/Presets.h"

#include <algorithm>

#include "SettingsTestSupport.h"
#include "platform/Registry.h"
#include "settings/RegistryKey.h"
#include "settings/StarterPresets.h"
#include "settings/StoredSettings.h"

namespace {

using PresetsTest = RegistryTest;

// Listed in the order in which Names() returns them, because the tests compare the whole vector.
const std::vector<std::wstring> kStarterNames = {L"Archive - JPEG XL lossless", L"Email - JPEG under 1 MB",
                                                 L"Phone photos to JPEG", L"Web - AVIF 1920"};

SettingsStore Defaults() {
  SettingsStore store;
  PutDefaults(store);
  return store;
}

// Every stored setting away from its default, each to a value of its own.
SettingsStore EverySettingChanged() {
  // The store starts without defaults; the loop over kStoredSettings fills in each setting.
  SettingsStore store;
  int n = 0;
  for (const StoredSetting& setting : kStoredSettings) {
    ++n;
    switch (setting.kind) {
      case SettingKind::String:
        // The key and the running number are part of the text, so a value that ends up under
        // another key is noticed. The quote, backslash and wide characters test how strings are
        // stored.
        store.SetString(setting.key, L"C:\\\"" + std::wstring(setting.key) + L"\" \u00e9\u65e5 " + std::to_wstring(n));
        break;
      case SettingKind::Integer:
        store.SetInteger(setting.key, setting.defaultNumber + 1000 + n);
        break;
      case SettingKind::Flag:
        // A flag has just two states, so the only value away from its default is the opposite one.
        store.SetFlag(setting.key, setting.defaultNumber == 0);
        break;
    }
  }
  return store;
}

// The starter presets are given once. A second PresetStore on the same key finds an empty list and
// must leave it empty, so an empty list alone cannot be what triggers them.
TEST_F(PresetsTest, AFirstStartGivesTheStarterPresetsAndDeletingThemAllKeepsThemGone) {
  const PresetStore presets(subPath);
  EXPECT_EQ(presets.Names(), kStarterNames);
  for (const std::wstring& name : kStarterNames) EXPECT_TRUE(presets.Delete(name)) << platform::ToUtf8(name);
  EXPECT_EQ(PresetStore(subPath).Names(), std::vector<std::wstring>{});
}

TEST_F(PresetsTest, TheStarterPresetsHoldTheirRecipesAndLeaveTheFoldersAlone) {
  const PresetStore presets(subPath);
  // The folder, the subfolder flag and the rename command are set to recognisable values that the
  // web recipe must leave alone. GrayScale is switched on because the recipe has to switch it off.
  SettingsStore store = Defaults();
  store.SetString(keys::DestPath, L"C:\\Site");
  store.SetFlag(keys::IncludingSubfolders, true);
  store.SetString(keys::RenameCommand, L"web_{name}.{ext}");
  store.SetFlag(keys::GrayScale, true);
  ASSERT_TRUE(presets.Load(L"Web - AVIF 1920", store));
  EXPECT_EQ(store.Integers(keys::Format), 16);
  EXPECT_EQ(store.Integers(keys::Quality), 60);
  EXPECT_EQ(store.Integers(keys::ResizeType), 5);
  EXPECT_EQ(store.Integers(keys::Width), 1920);
  EXPECT_EQ(store.Integers(keys::Height), 1920);
  EXPECT_TRUE(store.Flags(keys::ShrinkOnly));
  EXPECT_EQ(store.Integers(keys::Metadata), kMetadataRemoveLocation);
  EXPECT_FALSE(store.Flags(keys::GrayScale)) << "an effect of the panels is reset by the recipe";
  EXPECT_EQ(store.Strings(keys::DestPath), L"C:\\Site");
  EXPECT_TRUE(store.Flags(keys::IncludingSubfolders));
  EXPECT_EQ(store.Strings(keys::RenameCommand), L"web_{name}.{ext}");

  // The same store is used for all four presets without a reset, as when a user picks one after
  // another. Each recipe must therefore overwrite what the one before it left: the size limit of
  // 1024 goes back to 0, and ShrinkOnly is cleared.
  ASSERT_TRUE(presets.Load(L"Email - JPEG under 1 MB", store));
  EXPECT_EQ(store.Integers(keys::Format), 3);
  EXPECT_EQ(store.Integers(keys::Quality), 85);
  EXPECT_EQ(store.Integers(keys::Width), 2048);
  EXPECT_EQ(store.Integers(keys::MaxFileSize), 1024);
  EXPECT_EQ(store.Strings(keys::RenameCommand), L"{name}-email.{ext}") << "its JPEG keeps clear of the source's";
  ASSERT_TRUE(presets.Load(L"Archive - JPEG XL lossless", store));
  EXPECT_EQ(store.Integers(keys::Format), 17);
  EXPECT_EQ(store.Integers(keys::Quality), 100);
  EXPECT_EQ(store.Integers(keys::ResizeType), 0);
  EXPECT_FALSE(store.Flags(keys::ShrinkOnly));
  EXPECT_EQ(store.Integers(keys::MaxFileSize), 0) << "the email preset's limit does not stay";
  EXPECT_EQ(store.Integers(keys::Metadata), kMetadataKeepAll);
  EXPECT_TRUE(store.Flags(keys::KeepFileDates));
  ASSERT_TRUE(presets.Load(L"Phone photos to JPEG", store));
  EXPECT_EQ(store.Integers(keys::Format), 3);
  EXPECT_EQ(store.Integers(keys::Quality), 90);
  EXPECT_TRUE(store.Flags(keys::KeepFileDates));
}

TEST_F(PresetsTest, EveryConversionSettingIsSavedAndComesBackTheSourceAndTheWindowStateAreNot) {
  const PresetStore presets(subPath);
  // With every setting off its default, a setting that Save or Load forgets shows up as a
  // difference.
  const SettingsStore changed = EverySettingChanged();
  ASSERT_TRUE(presets.Save(L"Everything", changed));

  SettingsStore loaded = Defaults();
  ASSERT_TRUE(presets.Load(L"Everything", loaded));
  const PresetValues expected = PresetValuesOf(changed);
  // The 8 are one source, five panels, one shown preset and one list of ticked ones. A new stored
  // setting that presets hold needs no change here; one they leave out raises the number.
  EXPECT_EQ(expected.size(), kStoredSettings.size() - 8)
      << "all but the source, the five panels, the shown preset and the ticked ones";
  EXPECT_EQ(PresetValuesOf(loaded), expected);
  // The saved store had other values for these three, so finding the defaults shows that the
  // preset did not carry them.
  EXPECT_EQ(loaded.Strings(keys::SourcePath), L"");
  EXPECT_EQ(loaded.Strings(keys::ChosenPreset), L"");
  EXPECT_FALSE(loaded.Flags(keys::Panel(2)));
  // Checked twice: the predicate has to reject the name, and the saved key must not contain a
  // value under it.
  for (const wchar_t* outside : {L"SourcePath", L"ChosenPreset", L"AlsoWrite", L"Panel0", L"Panel4"}) {
    EXPECT_FALSE(IsPresetSetting(outside)) << platform::ToUtf8(outside);
    platform::RegistryValue value;
    EXPECT_FALSE(platform::ReadRegistryValue(presets.KeyPath(L"Everything"), outside, value));
  }
  EXPECT_FALSE(IsPresetSetting(L"NoSuchSetting"));
}

TEST_F(PresetsTest, APresetLacksWhatItDoesNotHoldAndItsOtherValuesKeepTheStores) {
  const PresetStore presets(subPath);
  // Write stores just the given values, which is how a preset with a single setting is made; Save
  // would store the full set.
  ASSERT_TRUE(presets.Write(L"Only format", {{keys::Format, DwordValue(4)}}));
  SettingsStore store = Defaults();
  // 33 marks the store's own quality. It must survive the load, because the preset has nothing to
  // say about it.
  store.SetInteger(keys::Quality, 33);
  ASSERT_TRUE(presets.Load(L"only FORMAT", store));
  EXPECT_EQ(store.Integers(keys::Format), 4);
  EXPECT_EQ(store.Integers(keys::Quality), 33);
  EXPECT_FALSE(presets.Load(L"Missing", store));
}

TEST_F(PresetsTest, NamesAreCheckedAndARefusedNameSaysWhy) {
  const PresetStore presets(subPath);
  const std::wstring sixtyFour(64, L'x');
  struct Case {
    std::wstring name;
    bool allowed;
  };
  // The explicit length 4 keeps the NUL in the name, where a plain literal would end before it.
  // The limit is tested from both sides, with 64 and 65 characters. Names that look like paths are
  // allowed; only the backslash, control characters, an empty name and excess length are refused
  // here.
  const Case cases[] = {
      {L"", false},
      {L"a\\b", false},
      {sixtyFour + L"y", false},
      {L"tab\there", false},
      {std::wstring(L"nul\0", 4), false},
      {sixtyFour, true},
      // Characters, not bytes or UTF-16 units: three bytes each in UTF-8.
      {std::wstring(64, L'\u65e5'), true},
      {std::wstring(65, L'\u65e5'), false},
      {L"../up", true},
      {L"a/b", true},
      {L".", true},
      {L"  spaced  ", true},
  };
  // The name check and Save must agree on each case, and an allowed name must be found afterwards
  // exactly as given, spaces included.
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.name));
    EXPECT_EQ(PresetNameProblem(c.name).empty(), c.allowed) << platform::ToUtf8(PresetNameProblem(c.name));
    EXPECT_EQ(presets.Save(c.name, Defaults()), c.allowed);
    if (c.allowed) {
      EXPECT_TRUE(presets.Find(c.name));
    }
  }
  EXPECT_EQ(PresetNameProblem(sixtyFour + L"y"), L"a preset name has at most 64 characters");
  EXPECT_EQ(PresetNameProblem(L"a\\b"), L"a preset name cannot hold a \"\\\"");
}

// The list ends each name with a backslash. No preset name can hold one, so the names need no
// escaping and can be split apart again.
TEST(PresetNameListTest, EveryNameComesBackWholeAndWhatNamesNoPresetIsDropped) {
  const std::vector<std::wstring> names = {L"Web - AVIF 1920", L"a/b", L"  spaced  ", std::wstring(64, L'\u65e5'), L"."};
  const std::wstring list = PresetNameList(names);
  // "Web - AVIF 1920" has 15 characters and "a/b" has 3; with a backslash after each that makes
  // 20.
  EXPECT_EQ(list.substr(0, 20), L"Web - AVIF 1920\\a/b\\");
  EXPECT_EQ(PresetNamesIn(list), names);
  EXPECT_EQ(PresetNameList({}), L"");
  struct Case {
    std::wstring list;
    std::vector<std::wstring> names;
  };
  // Empty pieces between backslashes vanish, and the last backslash may be missing. A piece that
  // is no valid name, such as one with a tab or 65 characters, is dropped without losing its
  // neighbours.
  const Case cases[] = {
      {L"", {}},
      {L"\\\\", {}},
      {L"Print\\\\Web\\", {L"Print", L"Web"}},
      {L"Print\\Web", {L"Print", L"Web"}},
      {L"tab\there\\" + std::wstring(65, L'x') + L"\\Print\\", {L"Print"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PresetNamesIn(c.list), c.names) << platform::ToUtf8(c.list);
  }
}

TEST_F(PresetsTest, NamesThatDifferInCaseAloneAreOnePresetAndTheListIsSortedWithoutCase) {
  const PresetStore presets(subPath);
  // The starter presets go first, so the lists below hold only this test's names.
  for (const std::wstring& name : kStarterNames) presets.Delete(name);
  for (const wchar_t* name : {L"banana", L"Apple", L"cherry"}) ASSERT_TRUE(presets.Save(name, Defaults()));
  EXPECT_EQ(presets.Names(), (std::vector<std::wstring>{L"Apple", L"banana", L"cherry"}));

  SettingsStore store = Defaults();
  store.SetInteger(keys::Quality, 12);
  // Saving under another spelling replaces the preset and takes over the new spelling; the list
  // stays at three names.
  ASSERT_TRUE(presets.Save(L"BANANA", store));
  EXPECT_EQ(presets.Names(), (std::vector<std::wstring>{L"Apple", L"BANANA", L"cherry"}));
  // Find answers with the stored spelling, not the one asked for.
  EXPECT_EQ(presets.Find(L"banana"), L"BANANA");
  SettingsStore loaded = Defaults();
  ASSERT_TRUE(presets.Load(L"Banana", loaded));
  EXPECT_EQ(loaded.Integers(keys::Quality), 12);
  EXPECT_TRUE(presets.Delete(L"bAnAnA"));
  EXPECT_EQ(presets.Names(), (std::vector<std::wstring>{L"Apple", L"cherry"}));
  EXPECT_FALSE(presets.Delete(L"banana"));
}

TEST_F(PresetsTest, AStoreHoldsAPresetWhenLoadingItWouldChangeNothing) {
  const PresetStore presets(subPath);
  PresetValues web;
  ASSERT_TRUE(presets.Read(L"Web - AVIF 1920", web));
  SettingsStore store = Defaults();
  // The defaults differ from the recipe in at least one value, which is enough to say no.
  EXPECT_FALSE(StoreHolds(web, store));
  ApplyPreset(web, store);
  EXPECT_TRUE(StoreHolds(web, store));
  // A change to a setting that the preset does not hold must not count against it.
  store.SetString(keys::DestPath, L"D:\\Elsewhere");
  EXPECT_TRUE(StoreHolds(web, store)) << "the starter preset holds no folder";
  // One value off, 61 against the recipe's 60, breaks the match.
  store.SetInteger(keys::Quality, 61);
  EXPECT_FALSE(StoreHolds(web, store));

  // A flag stored as any non-zero number is held by a store whose flag is on.
  SettingsStore flagged = Defaults();
  flagged.SetFlag(keys::Mirror, true);
  EXPECT_TRUE(StoreHolds({{keys::Mirror, DwordValue(7)}}, flagged));
}

TEST_F(PresetsTest, OnlyKnownSettingsOfTheirOwnTypesAreTaken) {
  std::vector<std::wstring> skipped;
  // Filters the values and also brings them to their usual form: the expandable string comes back
  // as REG_SZ and the flag 9 as 1. Three of the eight survive, and the names of the other five go
  // to skipped.
  const PresetValues known = KnownPresetValues(
      {
          {keys::Format, DwordValue(4)},
          {keys::Quality, StringValue(L"80")},               // a number as text
          {keys::RenameCommand, DwordValue(1)},              // text as a number
          {keys::DestPath, {platform::kRegExpandSz, {'D', 0, 0, 0}}},  // read as text, stored as REG_SZ
          {keys::Mirror, DwordValue(9)},                     // a flag, stored as 1
          {keys::SourcePath, StringValue(L"C:\\Photos")},    // no preset setting
          {L"Unknown", DwordValue(1)},
          {keys::Width, {platform::kRegDword, {1, 2}}},      // too short
      },
      skipped);
  EXPECT_EQ(known, (PresetValues{{keys::Format, DwordValue(4)},
                                 {keys::DestPath, StringValue(L"D")},
                                 {keys::Mirror, DwordValue(1)}}));
  // Sorted so that the test does not depend on the order of reporting; the expected names below
  // have to be in sorted order too.
  std::sort(skipped.begin(), skipped.end());
  EXPECT_EQ(skipped, (std::vector<std::wstring>{keys::Quality, keys::RenameCommand, keys::SourcePath, L"Unknown",
                                                keys::Width}));
}

}  // namespace
