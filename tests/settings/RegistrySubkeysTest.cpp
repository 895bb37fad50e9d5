// Subkeys of a registry key: listing them, deleting a key with everything below it, and
// (on POSIX, where each key is a file) names that must stay one file inside their folder.
#include <algorithm>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "platform/Files.h"
#include "platform/FolderListing.h"
#include "platform/Registry.h"
#include "settings/RegistryKey.h"

namespace {

using RegistrySubkeysTest = RegistryTest;

// Sorts the names so that tests do not rely on the order of the listing. A failed listing is
// recorded as a test failure, so this suits only keys that should exist.
std::vector<std::wstring> Subkeys(const std::wstring& keyPath) {
  std::vector<std::wstring> names;
  EXPECT_TRUE(platform::ListRegistrySubkeys(keyPath, names)) << platform::ToUtf8(keyPath);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(RegistrySubkeysTest, KeysAreListedAndDeletedWithEverythingBelowThem) {
  const std::wstring parent = L"Software\\" + subPath + L"\\Parent";
  std::vector<std::wstring> names;
  // A key that does not exist makes the listing fail, unlike an existing key without subkeys,
  // which succeeds with an empty list.
  EXPECT_FALSE(platform::ListRegistrySubkeys(parent, names)) << "a key that was never created";
  EXPECT_FALSE(platform::DeleteRegistryKey(parent));

  ASSERT_TRUE(platform::WriteRegistryValue(parent, L"Own", DwordValue(1)));
  EXPECT_EQ(Subkeys(parent), std::vector<std::wstring>{}) << "a key with values but no subkeys";
  ASSERT_TRUE(platform::WriteRegistryValue(parent + L"\\One", L"A", DwordValue(1)));
  ASSERT_TRUE(platform::WriteRegistryValue(parent + L"\\Two", L"B", DwordValue(2)));
  // A grandchild of the parent: it must not appear in the parent's list, but has to go when "Two"
  // is deleted.
  ASSERT_TRUE(platform::WriteRegistryValue(parent + L"\\Two\\Deeper", L"C", DwordValue(3)));
  EXPECT_EQ(Subkeys(parent), (std::vector<std::wstring>{L"One", L"Two"}));

  EXPECT_TRUE(platform::DeleteRegistryKey(parent + L"\\Two"));
  EXPECT_EQ(Subkeys(parent), std::vector<std::wstring>{L"One"});
  platform::RegistryValue value;
  EXPECT_FALSE(platform::ReadRegistryValue(parent + L"\\Two\\Deeper", L"C", value));
  EXPECT_FALSE(platform::ListRegistrySubkeys(parent + L"\\Two", names));

  EXPECT_TRUE(platform::DeleteRegistryKey(parent + L"\\One"));
  // Removing the last subkey must not take the parent with it, so its own value is read once more.
  EXPECT_EQ(Subkeys(parent), std::vector<std::wstring>{}) << "the parent stays when its last subkey goes";
  EXPECT_TRUE(platform::ReadRegistryValue(parent, L"Own", value));
}

// Names that a file path would read as folders, parents, hidden files or escapes.
const std::wstring kAwkwardNames[] = {
    L"../x", L"a/b", L"..", L".", L".hidden", L"%41", L"100%", L"tab\there", L"line\nbreak",
    L"trailing space ", L"Caf\u00e9 \u65e5\u672c \U0001F600", L"x.reg", L"Web - AVIF 1920",
};

// Each name is joined to the parent with a backslash. None of them contains one, so each forms
// exactly one level of the key path.
TEST_F(RegistrySubkeysTest, EveryNameThatIsNoSeparatorComesBackAsItWasWritten) {
  const std::wstring parent = L"Software\\" + subPath + L"\\Presets";
  std::vector<std::wstring> written(std::begin(kAwkwardNames), std::end(kAwkwardNames));
  for (const std::wstring& name : written) {
    ASSERT_TRUE(platform::WriteRegistryValue(parent + L"\\" + name, L"Quality", DwordValue(7)))
        << platform::ToUtf8(name);
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(Subkeys(parent), written);
  for (const std::wstring& name : written) {
    // RegistryKey takes the path below Software, while the platform calls take it whole; both must
    // reach the same key. The default 0 tells a missing value from the 7 that was written.
    EXPECT_EQ(RegistryKey(subPath + L"\\Presets\\" + name).ReadDword(L"Quality", 0), 7u) << platform::ToUtf8(name);
    EXPECT_TRUE(platform::DeleteRegistryKey(parent + L"\\" + name)) << platform::ToUtf8(name);
  }
  EXPECT_EQ(Subkeys(parent), std::vector<std::wstring>{});
}

#ifndef _WIN32
// Names a folder's direct entries and marks subfolders with a trailing slash, so a check can tell
// a file from a folder of the same name.
std::vector<std::wstring> Entries(const std::wstring& folder) {
  std::vector<platform::FolderEntry> entries;
  platform::ListFolder(folder, entries);
  std::vector<std::wstring> names;
  for (const auto& entry : entries) {
    if (entry.name != L"." && entry.name != L"..") names.push_back(entry.name + (entry.isFolder ? L"/" : L""));
  }
  return names;
}

TEST_F(RegistrySubkeysTest, EachKeyNameIsOneFileInsideItsParentsFolder) {
  const std::wstring parent = L"Software\\" + subPath + L"\\Presets";
  std::vector<std::wstring> names(std::begin(kAwkwardNames), std::end(kAwkwardNames));
  // The length 10 keeps the NUL and the text after it. Passed on as a C string, the name would end
  // at "nul".
  names.push_back(std::wstring(L"nul\0inside", 10));
  for (const std::wstring& name : names) {
    ASSERT_TRUE(platform::WriteRegistryValue(parent + L"\\" + name, L"Quality", DwordValue(7)));
  }
  const std::vector<std::wstring> files = Entries(KeyFolder() + L"/Presets");
  // As many entries as names means that no two names share a file.
  EXPECT_EQ(files.size(), names.size());
  for (const std::wstring& file : files) {
    EXPECT_TRUE(file.ends_with(L".reg")) << platform::ToUtf8(file);
    // No file may start with a dot, whatever the key is called, which rules out hidden files as
    // well as "." and "..".
    EXPECT_NE(file.front(), L'.') << platform::ToUtf8(file);
  }
  // Nothing landed beside the Presets folder or above it.
  EXPECT_EQ(Entries(KeyFolder()), std::vector<std::wstring>{L"Presets/"});
  // Names such as "../x" would show up here if they had been used as paths.
  EXPECT_EQ(Entries(ConfigFolder()), std::vector<std::wstring>{L"QuenvarTests/"});
  std::sort(names.begin(), names.end());
  // The listing must turn the file names back into the original key names, the one with the NUL
  // included.
  EXPECT_EQ(Subkeys(parent), names);
}

TEST_F(RegistrySubkeysTest, FilesTheRegistryDidNotWriteAreNoKeys) {
  const std::wstring parent = L"Software\\" + subPath + L"\\Presets";
  // Writing a real key first creates the folder for the stray files and gives the listing one name
  // it must still return.
  ASSERT_TRUE(platform::WriteRegistryValue(parent + L"\\Kept", L"Quality", DwordValue(7)));
  const std::wstring folder = KeyFolder() + L"/Presets";
  // A hidden file, an escape this registry never writes, a lower-case escape, a
  // temporary file of an unfinished write and a file of another kind.
  for (const wchar_t* stray : {L".hidden.reg", L"%zz.reg", L"%2e.reg", L"Kept.reg.~12-3.tmp", L"notes.txt"}) {
    // Written straight to the folder, past the registry functions, so each name stays exactly as
    // given.
    ASSERT_TRUE(platform::WriteWholeFileAtomically(folder + L"/" + stray, "x"));
  }
  EXPECT_EQ(Subkeys(parent), std::vector<std::wstring>{L"Kept"});
}
#endif

}  // namespace
