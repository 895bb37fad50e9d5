// Registration of Dovrelle.dll under HKEY_CLASSES_ROOT, through the exports and through
// the system's registration tool.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "DovrelleLibrary.h"

namespace {

// The classic menu's two handlers: the command and the preset submenu.
struct Handler {
  std::wstring classId;
  std::wstring className;
  std::wstring classKey;
  std::vector<std::wstring> handlerKeys;
};
// Derives the class key and the three handler keys from the class ID and the handler's name. For
// "OpenQuenvar" the first handler key is *\ShellEx\ContextMenuHandlers\OpenQuenvar; the order of
// the three matters to tests that pick one by index.
Handler HandlerNamed(const std::wstring& classId, const std::wstring& className, const std::wstring& name) {
  return {classId,
          className,
          L"CLSID\\" + classId,
          {L"*\\ShellEx\\ContextMenuHandlers\\" + name, L"Folder\\ShellEx\\ContextMenuHandlers\\" + name,
           L"Directory\\Background\\ShellEx\\ContextMenuHandlers\\" + name}};
}
const Handler kHandlers[] = {
    HandlerNamed(kOpenQuenvarClassIdText, L"Start Quenvar Class", L"OpenQuenvar"),
    HandlerNamed(kConvertWithQuenvarClassIdText, L"Convert with Quenvar Class", L"ConvertWithQuenvar"),
};
// These references point into the first element of kHandlers, so the array has to be defined above
// them.
const std::wstring& kClassKey = kHandlers[0].classKey;
const std::vector<std::wstring>& kHandlerKeys = kHandlers[0].handlerKeys;
// Shared keys that other software uses too: unregistering must leave them.
const std::wstring kSharedKeys[] = {
    L"CLSID",
    L"*",
    L"*\\ShellEx",
    L"*\\ShellEx\\ContextMenuHandlers",
    L"Folder",
    L"Folder\\ShellEx",
    L"Folder\\ShellEx\\ContextMenuHandlers",
    L"Directory",
    L"Directory\\Background",
    L"Directory\\Background\\ShellEx",
    L"Directory\\Background\\ShellEx\\ContextMenuHandlers",
};

// Everything directly in one key: string values by name ("" = default) and subkey names.
// Values of any other type show up as "<type N>".
struct KeyContents {
  bool exists = false;
  std::map<std::wstring, std::wstring> values;
  std::vector<std::wstring> subkeys;
};

// Lists the key by index until the enumeration call stops succeeding. A key that cannot be opened
// comes back with exists false and both lists empty, which is what KeyExists relies on.
KeyContents ReadKey(const std::wstring& path) {
  KeyContents contents;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return contents;
  contents.exists = true;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    // The call overwrites both lengths with what it found, so they are set to the full capacity
    // again for each value.
    DWORD nameLength = 256;
    DWORD type = 0;
    wchar_t data[1024] = {};
    // One character of the zeroed buffer is held back, so a string stored without its terminator
    // still ends inside data.
    DWORD bytes = sizeof(data) - sizeof(wchar_t);
    if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes) !=
        ERROR_SUCCESS)
      break;
    // A REG_DWORD value, type 4, becomes "<type 4>", so a value of the wrong type fails the
    // comparison with the expected strings instead of going unnoticed.
    contents.values[name] = type == REG_SZ ? std::wstring(data) : L"<type " + std::to_wstring(type) + L">";
  }
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD nameLength = 256;
    if (RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    contents.subkeys.push_back(name);
  }
  RegCloseKey(key);
  return contents;
}

// Narrows each character on its own, which keeps ASCII text intact; used only for trace and
// failure messages.
std::string Ascii(const std::wstring& text) { return std::string(text.begin(), text.end()); }

bool KeyExists(const std::wstring& path) { return ReadKey(path).exists; }

// Opens the key if it exists and creates it otherwise, missing parents included, so tests can use
// it both to add keys and to spoil existing ones. A failed assertion leaves only this helper, not
// the test that called it.
void CreateKeyWithValue(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size is in bytes and counts the terminator: L"old" is stored as (3 + 1) * 2 = 8 bytes.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

// The registration table, exactly: these keys with these string values and nothing more.
void ExpectRegisteredFor(const std::wstring& libraryPath) {
  for (const Handler& registered : kHandlers) {
    SCOPED_TRACE(Ascii(registered.className));
    const KeyContents classKey = ReadKey(registered.classKey);
    // Comparing the whole map, not one entry, is what makes an additional value in the key a
    // failure.
    EXPECT_EQ(classKey.values, (std::map<std::wstring, std::wstring>{{L"", registered.className}}));
    EXPECT_EQ(classKey.subkeys, std::vector<std::wstring>{L"InprocServer32"});

    const KeyContents server = ReadKey(registered.classKey + L"\\InprocServer32");
    EXPECT_EQ(server.values,
              (std::map<std::wstring, std::wstring>{{L"", libraryPath}, {L"ThreadingModel", L"Apartment"}}));
    EXPECT_TRUE(server.subkeys.empty());

    for (const std::wstring& handlerKey : registered.handlerKeys) {
      SCOPED_TRACE(Ascii(handlerKey));
      const KeyContents handler = ReadKey(handlerKey);
      EXPECT_EQ(handler.values, (std::map<std::wstring, std::wstring>{{L"", registered.classId}}));
      EXPECT_TRUE(handler.subkeys.empty());
    }
  }
}

void ExpectUnregistered() {
  for (const Handler& registered : kHandlers) {
    EXPECT_FALSE(KeyExists(registered.classKey)) << Ascii(registered.classKey);
    for (const std::wstring& handlerKey : registered.handlerKeys)
      EXPECT_FALSE(KeyExists(handlerKey)) << Ascii(handlerKey);
  }
}

// Runs the system's registration tool silently on the library; answers its exit code.
DWORD RunRegsvr32(const std::wstring& switches, const std::wstring& libraryPath) {
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring tool = std::wstring(system) + L"\\regsvr32.exe";
  // Both paths are quoted because they may hold blanks. The string is not const, as CreateProcessW
  // may write into the command line it is given.
  std::wstring commandLine = L"\"" + tool + L"\" " + switches + L" \"" + libraryPath + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // On failure the error code stands in for the exit code; callers compare with 0, so they fail
  // either way.
  if (!CreateProcessW(tool.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return GetLastError();
  // The wait has no limit, so callers pass /s: without it the tool shows a message box and waits
  // for someone to close it.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return exitCode;
}

class Registration : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.IsLoaded());
    // Clears whatever registration the machine already has, so each test starts from none. This
    // counts on unregistering succeeding when there is nothing to remove.
    ASSERT_EQ(library.UnregisterServer(), S_OK);
  }
  // Runs after a failed assertion too, so a broken test does not hand its keys to the next one.
  void TearDown() override { library.UnregisterServer(); }

  DovrelleLibrary library;
};

TEST_F(Registration, WritesExactlyTheRegistrationTable) {
  ASSERT_EQ(library.RegisterServer(), S_OK);
  ExpectRegisteredFor(library.Path());
}

TEST_F(Registration, RegisteringAgainReplacesTheLibrarysOwnKeys) {
  ASSERT_EQ(library.RegisterServer(), S_OK);
  // Leftovers below the library's own keys, as an older or damaged registration might leave.
  CreateKeyWithValue(kClassKey + L"\\Stale", L"", L"old");
  // Replaces the default value that RegisterServer has just written with another path, which the
  // second registration has to correct.
  CreateKeyWithValue(kClassKey + L"\\InprocServer32", L"", L"C:\\old\\Dovrelle.dll");
  // Index 1 is the handler key below Folder, so a value left in a handler key is covered as well
  // as one below the class key.
  CreateKeyWithValue(kHandlerKeys[1], L"Extra", L"old");

  ASSERT_EQ(library.RegisterServer(), S_OK);
  // The exact comparison finds any leftover: the Stale subkey would show beside InprocServer32,
  // and Extra beside the handler's default value.
  ExpectRegisteredFor(library.Path());
}

TEST_F(Registration, UnregisteringRemovesOwnKeysAndKeepsSharedOnes) {
  // Another extension's handler beside ours must survive.
  CreateKeyWithValue(L"*\\ShellEx\\ContextMenuHandlers\\SomeoneElse", L"", L"{00000000-0000-0000-0000-000000000001}");
  ASSERT_EQ(library.RegisterServer(), S_OK);

  ASSERT_EQ(library.UnregisterServer(), S_OK);
  ExpectUnregistered();
  // The foreign handler sits only below "*", so the Folder and Directory keys are checked without
  // a foreign subkey from this test.
  for (const std::wstring& sharedKey : kSharedKeys) EXPECT_TRUE(KeyExists(sharedKey)) << Ascii(sharedKey);
  EXPECT_TRUE(KeyExists(L"*\\ShellEx\\ContextMenuHandlers\\SomeoneElse"));
  // The library's own unregistering leaves this key alone, so the test has to delete it itself.
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"*\\ShellEx\\ContextMenuHandlers\\SomeoneElse");

  EXPECT_EQ(library.UnregisterServer(), S_OK) << "nothing left to remove is not an error";
}

TEST_F(Registration, TheSystemRegistrationToolRegistersAndUnregisters) {
  // The tool loads the library in a process of its own, and the table has to come out the same,
  // with the same library path, as through the exports.
  ASSERT_EQ(RunRegsvr32(L"/s", library.Path()), 0u);
  ExpectRegisteredFor(library.Path());

  ASSERT_EQ(RunRegsvr32(L"/u /s", library.Path()), 0u);
  ExpectUnregistered();
}

}  // namespace
