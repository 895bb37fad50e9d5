/*
 * Checks SettingsStore against a registry key of the test's own: what is saved must come back, and
 * missing or malformed values must leave the defaults standing. The usual order is PutDefaults,
 * then LoadFromRegistry, because a load replaces only the values it can read. RegistryKey and
 * platform::WriteRegistryValue go round the store, to plant raw values before a load or to inspect
 * what a save wrote. The two tests at the end, built only on POSIX, tamper with the files behind
 * the registry.
 */
#include "settings/SettingsStore.h"

#include <thread>

#include "SettingsTestSupport.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "settings/RegistryKey.h"
#include "settings/StoredSettings.h"

namespace {

using SettingsStoreTest = RegistryTest;

TEST_F(SettingsStoreTest, FirstStartGivesTheDefaults) {
  SettingsStore store;
  PutDefaults(store);
  // Nothing was stored by this test, so the load must leave what PutDefaults set.
  store.LoadFromRegistry(subPath);
  EXPECT_EQ(store.Strings(keys::SourcePath), L"");
  EXPECT_EQ(store.Strings(keys::RenameCommand), L"{name}.{ext}");
  EXPECT_EQ(store.Integers(keys::Width), 100);
  EXPECT_EQ(store.Integers(keys::Height), 100);
  EXPECT_EQ(store.Integers(keys::Percentage), 100);
  EXPECT_EQ(store.Integers(keys::BPP), 0);
  EXPECT_TRUE(store.Flags(keys::NavigateAfterConversion));
  EXPECT_EQ(store.Integers(keys::Quality), 90);
  EXPECT_FALSE(store.Flags(keys::ShrinkOnly));
  EXPECT_EQ(store.Integers(keys::Metadata), kMetadataKeepAll);
  EXPECT_FALSE(store.Flags(keys::KeepFileDates));
  EXPECT_EQ(store.Integers(keys::RawDevelop), 0);
  EXPECT_FALSE(store.Flags(keys::ShrinkOnLoad));
  for (int panel = 0; panel < 5; ++panel) EXPECT_FALSE(store.Flags(keys::Panel(panel)));
}

TEST_F(SettingsStoreTest, SavedValuesComeBackIncludingNonAsciiPaths) {
  SettingsStore saved;
  PutDefaults(saved);
  // Each value set here differs from its default, so a load that did nothing would fail below. The
  // emoji lies outside the Basic Multilingual Plane and takes two units where wchar_t has 16 bits.
  saved.SetString(keys::SourcePath, L"C:\\Fotos\\Caf\u00e9_\u65e5\u672c \U0001F600");
  // A registry DWORD is unsigned, so -5 travels as 0xFFFFFFFB and must turn negative again on
  // loading.
  saved.SetInteger(keys::Width, -5);
  saved.SetFlag(keys::NavigateAfterConversion, false);
  saved.SetInteger(keys::Quality, 35);
  saved.SetFlag(keys::ShrinkOnly, true);
  saved.SetInteger(keys::Metadata, kMetadataRemoveLocation);
  saved.SetFlag(keys::KeepFileDates, true);
  saved.SetInteger(keys::RawDevelop, 2);
  saved.SetFlag(keys::ShrinkOnLoad, true);
  saved.SaveToRegistry(subPath);

  // A second store, so that the values can only have come through the registry.
  SettingsStore loaded;
  PutDefaults(loaded);
  loaded.LoadFromRegistry(subPath);
  EXPECT_EQ(loaded.Strings(keys::SourcePath), L"C:\\Fotos\\Caf\u00e9_\u65e5\u672c \U0001F600");
  EXPECT_EQ(loaded.Integers(keys::Width), -5);
  EXPECT_FALSE(loaded.Flags(keys::NavigateAfterConversion));
  EXPECT_EQ(loaded.Integers(keys::Quality), 35);
  EXPECT_TRUE(loaded.Flags(keys::ShrinkOnly));
  EXPECT_EQ(loaded.Integers(keys::Metadata), kMetadataRemoveLocation);
  EXPECT_TRUE(loaded.Flags(keys::KeepFileDates));
  EXPECT_EQ(loaded.Integers(keys::RawDevelop), 2);
  EXPECT_TRUE(loaded.Flags(keys::ShrinkOnLoad));
}

TEST_F(SettingsStoreTest, WrongTypesAndBadlyFormedValuesKeepTheDefaults) {
  const RegistryKey key(subPath);
  ASSERT_TRUE(key.WriteString(keys::BPP, L"5"));
  ASSERT_TRUE(key.WriteDword(keys::SourcePath, 7));
  // Two bytes cannot fill a DWORD, which needs four.
  ASSERT_TRUE(platform::WriteRegistryValue(key.Path(), keys::Width, {platform::kRegDword, {1, 2}}));
  // Three bytes are one and a half UTF-16 units, so this is no whole string.
  ASSERT_TRUE(platform::WriteRegistryValue(key.Path(), keys::DestPath, {platform::kRegSz, {'a', 0, 'b'}}));
  ASSERT_TRUE(platform::WriteRegistryValue(key.Path(), keys::RenameCommand, {platform::kRegSz, {'a', 0}}));
  // The bytes would read as 1 in a little-endian DWORD; the binary type alone must rule them out.
  ASSERT_TRUE(platform::WriteRegistryValue(key.Path(), keys::Mirror, {platform::kRegBinary, {1, 0, 0, 0}}));

  SettingsStore store;
  PutDefaults(store);
  store.LoadFromRegistry(subPath);
  EXPECT_EQ(store.Integers(keys::BPP), 0);
  EXPECT_EQ(store.Strings(keys::SourcePath), L"");
  EXPECT_EQ(store.Integers(keys::Width), 100);
  EXPECT_EQ(store.Strings(keys::DestPath), L"");
  EXPECT_EQ(store.Strings(keys::RenameCommand), L"{name}.{ext}") << "no terminating zero character";
  EXPECT_FALSE(store.Flags(keys::Mirror));
}

TEST_F(SettingsStoreTest, StringKindsAreReadByTheirRules) {
  const RegistryKey key(subPath);
  struct Case {
    const wchar_t* name;
    platform::RegistryValue value;
    std::wstring expected;
  };
  // Expandable strings come back with their percent signs unexpanded, and a multi-string yields
  // its first entry. A multi-string needs a second zero unit to close the list, so "MultiOneZero"
  // gives the fallback. A value of no bytes counts as an empty string, although a nonempty one
  // without its terminator is rejected.
  const Case cases[] = {
      {L"Expand", {platform::kRegExpandSz, {'%', 0, 'X', 0, '%', 0, 0, 0}}, L"%X%"},
      {L"Multi", {platform::kRegMultiSz, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}}, L"a"},
      {L"MultiOneZero", {platform::kRegMultiSz, {'a', 0, 0, 0}}, L"fallback"},
      {L"Empty", {platform::kRegSz, {}}, L""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::WriteRegistryValue(key.Path(), c.name, c.value));
    EXPECT_EQ(key.ReadString(c.name, L"fallback"), c.expected) << platform::ToUtf8(c.name);
  }
}

TEST_F(SettingsStoreTest, AnyNonZeroFlagReadsTrueAndIsWrittenBackAsOne) {
  const RegistryKey key(subPath);
  ASSERT_TRUE(key.WriteDword(keys::GrayScale, 7));
  SettingsStore store;
  PutDefaults(store);
  store.LoadFromRegistry(subPath);
  EXPECT_TRUE(store.Flags(keys::GrayScale));
  store.SaveToRegistry(subPath);
  // The fallback 99 shows up if the value is missing, and 7 if the save left the old number in
  // place.
  EXPECT_EQ(key.ReadDword(keys::GrayScale, 99), 1u);
}

TEST_F(SettingsStoreTest, AnUnknownKeyIsAddedWithAnEmptyValueAndSaved) {
  SettingsStore store;
  // PutDefaults is left out on purpose: the reads themselves add the keys, each with the type of
  // the accessor used.
  EXPECT_EQ(store.Strings(L"NewText"), L"");
  EXPECT_EQ(store.Integers(L"NewNumber"), 0);
  EXPECT_FALSE(store.Flags(L"NewFlag"));
  store.SaveToRegistry(subPath);
  const RegistryKey key(subPath);
  // The fallbacks differ from the empty values, so a key that was never saved cannot pass.
  EXPECT_EQ(key.ReadString(L"NewText", L"missing"), L"");
  EXPECT_EQ(key.ReadDword(L"NewNumber", 42), 0u);
  EXPECT_EQ(key.ReadDword(L"NewFlag", 42), 0u);
}

TEST_F(SettingsStoreTest, ValuesTheProgramDoesNotKnowAreLeftAlone) {
  const RegistryKey key(subPath);
  // The empty name is the key's default value. A save that cleared the key before writing would
  // lose it.
  ASSERT_TRUE(key.WriteString(L"", L"C:\\Program Files\\Quenvar"));
  SettingsStore store;
  PutDefaults(store);
  store.LoadFromRegistry(subPath);
  store.SaveToRegistry(subPath);
  EXPECT_EQ(key.ReadString(L"", L"gone"), L"C:\\Program Files\\Quenvar");
}

TEST_F(SettingsStoreTest, ReadsDuringWritesAlwaysSeeAWholeValue) {
  SettingsStore store;
  const std::wstring shortPath = L"C:\\A";
  const std::wstring longPath(4000, L'x');
  // Set before the writer starts, so even the first read finds one of the two expected values.
  store.SetString(keys::DestPath, shortPath);
  std::thread writer([&] {
    // Odd rounds write 4000 characters and even ones four, so the string's length and storage keep
    // changing under the reader.
    for (int i = 0; i < 20000; ++i) store.SetString(keys::DestPath, i % 2 ? longPath : shortPath);
  });
  int torn = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::wstring value = store.Strings(keys::DestPath);
    if (value != shortPath && value != longPath) ++torn;
  }
  // The thread uses locals by reference and must end before they do.
  writer.join();
  EXPECT_EQ(torn, 0);
}

#ifndef _WIN32
TEST_F(SettingsStoreTest, AGarbledSettingsFileKeepsDefaultsAndTheNextSaveRepairsIt) {
  // The explicit length of 24 takes in the whole text, which breaks off after "dword:" with no
  // digits for Width.
  ASSERT_TRUE(platform::WriteWholeFileAtomically(KeyFile(), std::string("\x01\x02garbage\n\"Width\"=dword:", 24)));
  SettingsStore store;
  PutDefaults(store);
  store.LoadFromRegistry(subPath);
  EXPECT_EQ(store.Integers(keys::Width), 100);
  store.SaveToRegistry(subPath);

  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(KeyFile(), text));
  // rfind from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
  // The default width of 100 is 64 in hexadecimal.
  EXPECT_NE(text.find("\"Width\"=dword:00000064\n"), std::string::npos);
}

TEST_F(SettingsStoreTest, AnUnusableSettingsFolderKeepsDefaultsWithoutFailing) {
  // A file where the settings folder should be: nothing can be read or written there.
  ASSERT_TRUE(platform::WriteWholeFileAtomically(ConfigFolder() + L"/QuenvarTests", "in the way"));
  SettingsStore store;
  PutDefaults(store);
  // Saving comes first, so both directions meet the blocked folder; neither may throw or disturb
  // the defaults.
  store.SaveToRegistry(subPath);
  store.LoadFromRegistry(subPath);
  EXPECT_EQ(store.Strings(keys::RenameCommand), L"{name}.{ext}");
}
#endif

}  // namespace
