// The OpenQuenvar handler driven the way Explorer drives it: class factory, Initialize with
// a selection, the menu item, its strings, and starting the program.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <strsafe.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DialogCloser.h"
#include "DovrelleLibrary.h"
#include "FileDropObject.h"
#include "ProgramStartRecord.h"
#include "ScratchFolder.h"
#include "Utf8Text.h"

using Microsoft::WRL::ComPtr;

namespace {

// Compared for equality with the text of each child window of the message box, so a change of
// wording or punctuation in the library's message must be made here too.
constexpr wchar_t kMissingProgramText[] =
    L"Path to the Quenvar cannot be found. Please, reinstall to fix this problem.";

// The verb is either a string or a menu offset packed by MAKEINTRESOURCEA, which the handler must
// tell apart. Zeroing first leaves the flags, owner window, parameters and directory empty.
CMINVOKECOMMANDINFO InvocationOf(LPCSTR verb) {
  CMINVOKECOMMANDINFO invocation = {};
  invocation.cbSize = sizeof(invocation);
  invocation.lpVerb = verb;
  invocation.nShow = SW_SHOWNORMAL;
  return invocation;
}

// Holds one class factory for the whole test, from which tests make their own handlers. COM is
// started before the factory is fetched and stopped after it is released.
class OpenQuenvarTest : public testing::Test {
 protected:
  void SetUp() override {
    // SUCCEEDED also accepts S_FALSE, the answer when COM is already initialised on this thread;
    // that answer needs a matching CoUninitialize as well.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_TRUE(library.IsLoaded());
    ASSERT_EQ(library.GetClassObject(kOpenQuenvarClassId, IID_PPV_ARGS(&factory)), S_OK);
  }
  void TearDown() override {
    // The factory's code lives in the library and the object belongs to the COM session, so it is
    // released before COM ends. The library itself goes later, when the fixture's members are
    // destroyed.
    factory.Reset();
    CoUninitialize();
  }

  // A new handler, as Explorer makes one for every menu.
  ComPtr<IContextMenu> NewHandler() {
    ComPtr<IContextMenu> handler;
    // A failure here is recorded but does not stop the caller, which then gets an empty pointer.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_PPV_ARGS(&handler)), S_OK);
    return handler;
  }

  // Reaches IShellExtInit through the menu interface, so the object initialised is the same one
  // whose menu the test uses afterwards. Either folder or selection may be null; the registry key
  // is always null.
  static HRESULT InitializeWith(IContextMenu* handler, PCIDLIST_ABSOLUTE folder, IDataObject* selection) {
    ComPtr<IShellExtInit> init;
    EXPECT_EQ(handler->QueryInterface(IID_PPV_ARGS(&init)), S_OK);
    return init->Initialize(folder, selection, nullptr);
  }

  // Members are destroyed in reverse order, so the library must stay declared before the factory:
  // a factory released after the unload would call code that is gone.
  DovrelleLibrary library;
  ComPtr<IClassFactory> factory;
};

TEST_F(OpenQuenvarTest, ClassFactoryIsHandedOutForItsClassOnly) {
  // Starts as a non-null marker, so that the null check after the first call proves the library
  // cleared the pointer on failure.
  void* result = &result;
  // IID_IUnknown serves here as a class id the library does not know. The next call turns this
  // round: a known class, but an interface its factory lacks.
  EXPECT_EQ(library.GetClassObject(IID_IUnknown, IID_IClassFactory, &result), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(library.GetClassObject(kOpenQuenvarClassId, IID_IDispatch, &result), E_NOINTERFACE);
  EXPECT_EQ(result, nullptr);

  ComPtr<IClassFactory> again;
  ASSERT_EQ(library.GetClassObject(kOpenQuenvarClassId, IID_PPV_ARGS(&again)), S_OK);
  // The fixture still holds its factory, so equal addresses mean the same live object and not
  // memory used again.
  EXPECT_EQ(again.Get(), factory.Get()) << "one cached factory";
}

// Checks the handler's QueryInterface against a table, then checks that its interfaces belong to
// one COM object.
TEST_F(OpenQuenvarTest, HandlerAnswersItsThreeInterfacesOnly) {
  ComPtr<IContextMenu> handler = NewHandler();
  ASSERT_TRUE(handler);
  struct Case {
    const char* name;
    IID interfaceId;
    HRESULT answer;
  };
  const Case cases[] = {
      {"IUnknown", IID_IUnknown, S_OK},
      {"IShellExtInit", IID_IShellExtInit, S_OK},
      {"IContextMenu", IID_IContextMenu, S_OK},
      {"IContextMenu2", IID_IContextMenu2, E_NOINTERFACE},
      {"IDispatch", IID_IDispatch, E_NOINTERFACE},
      {"IPersist", IID_IPersist, E_NOINTERFACE},
  };
  for (const Case& test : cases) {
    // Every COM interface starts with the methods of IUnknown, so this pointer can hold and
    // release whichever interface comes back. A new one per round matters because GetAddressOf
    // does not release an earlier value.
    ComPtr<IUnknown> answer;
    EXPECT_EQ(handler->QueryInterface(test.interfaceId, reinterpret_cast<void**>(answer.GetAddressOf())), test.answer)
        << test.name;
    // Ties pointer and answer together: set on S_OK, null on refusal.
    EXPECT_EQ(answer != nullptr, test.answer == S_OK) << test.name;
  }

  // COM identity: every interface leads to the same IUnknown.
  ComPtr<IShellExtInit> init;
  ASSERT_EQ(handler.As(&init), S_OK);
  ComPtr<IUnknown> fromMenu, fromInit;
  handler.As(&fromMenu);
  init.As(&fromInit);
  // Only the IUnknown pointers may be compared for identity; the IContextMenu and IShellExtInit
  // pointers of one object can differ.
  EXPECT_EQ(fromMenu.Get(), fromInit.Get());
}

// Uses two handlers to show that the library counts its objects: after the first is released, the
// second must still give S_FALSE. LockServer is then tested with no handler alive, so the lock
// alone accounts for the answer.
TEST_F(OpenQuenvarTest, LibraryStaysLoadedWhileObjectsLiveOrTheServerIsLocked) {
  EXPECT_EQ(library.CanUnloadNow(), S_OK) << "holding the factory alone does not lock";
  ComPtr<IContextMenu> first = NewHandler();
  ComPtr<IContextMenu> second = NewHandler();
  EXPECT_EQ(library.CanUnloadNow(), S_FALSE);
  first.Reset();
  EXPECT_EQ(library.CanUnloadNow(), S_FALSE);
  second.Reset();
  EXPECT_EQ(library.CanUnloadNow(), S_OK);

  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(library.CanUnloadNow(), S_FALSE);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(library.CanUnloadNow(), S_OK);
}

// An outer object that only counts the references its aggregated inner object sends it.
class CountingOuter final : public IUnknown {
 public:
  // Refuses every interface, so a query that reaches this object can be told from one the handler
  // answers itself.
  STDMETHODIMP QueryInterface(REFIID, void** result) override {
    *result = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
  // Never deletes the object, which lives on the test's stack. The count starts at 1 for the
  // test's own hold.
  STDMETHODIMP_(ULONG) Release() override { return --references; }
  ULONG references = 1;
};

// Follows the outer count through an aggregation: 1 after creation, 2 once a menu interface is
// handed out, 1 after that interface is released.
TEST_F(OpenQuenvarTest, AggregatedHandlerSendsItsReferencesToTheOuterObject) {
  CountingOuter outer;
  void* result = &result;
  // COM lets an aggregated object be created only with a request for IUnknown, since the outer
  // object needs the inner one's own IUnknown to control its life.
  EXPECT_EQ(factory->CreateInstance(&outer, IID_IContextMenu, &result), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(result, nullptr);

  IUnknown* inner = nullptr;
  ASSERT_EQ(factory->CreateInstance(&outer, IID_PPV_ARGS(&inner)), S_OK);
  EXPECT_EQ(outer.references, 1u) << "the inner IUnknown counts for itself";

  IContextMenu* handler = nullptr;
  ASSERT_EQ(inner->QueryInterface(IID_PPV_ARGS(&handler)), S_OK);
  EXPECT_EQ(outer.references, 2u);
  void* other = nullptr;
  // The same query on a handler that is not aggregated gives S_OK, so this refusal can only come
  // from the outer object.
  EXPECT_EQ(handler->QueryInterface(IID_IShellExtInit, &other), E_NOINTERFACE) << "asked the outer object";
  handler->Release();
  EXPECT_EQ(outer.references, 1u);

  EXPECT_EQ(library.CanUnloadNow(), S_FALSE);
  // This is the reference that keeps the inner object alive; releasing the menu interface above
  // lowered only the outer count. It has to be dropped while the outer object still exists.
  inner->Release();
  EXPECT_EQ(library.CanUnloadNow(), S_OK);
}

// Covers the number of selected items, a selection without the file-drop format, and path lengths
// around 260 and 32767 characters.
TEST_F(OpenQuenvarTest, InitializeTakesExactlyOneSelectedItem) {
  const std::wstring base = L"C:\\Photos\\";
  struct Case {
    const char* name;
    std::vector<std::wstring> files;
    bool servesFileList;
    HRESULT answer;
  };
  // The base is 10 characters long, so the 259-character case adds 249 times x. The test creates
  // none of these files: S_OK here depends on the list and the path length, not on the file being
  // there.
  const Case cases[] = {
      {"one file", {base + L"a.jpg"}, true, S_OK},
      {"two files", {base + L"a.jpg", base + L"b.jpg"}, true, E_INVALIDARG},
      {"an empty list", {}, true, E_INVALIDARG},
      {"no file list", {base + L"a.jpg"}, false, E_INVALIDARG},
      {"259 characters", {base + std::wstring(259 - base.size(), L'x')}, true, S_OK},
      {"260 characters", {base + std::wstring(260 - base.size(), L'x')}, true, S_OK},
      {"1000 characters", {base + std::wstring(1000 - base.size(), L'x')}, true, S_OK},
      {"32767 characters", {base + std::wstring(32767 - base.size(), L'x')}, true, S_OK},
      {"32768 characters", {base + std::wstring(32768 - base.size(), L'x')}, true, E_INVALIDARG},
  };
  for (const Case& test : cases) {
    ComPtr<IContextMenu> handler = NewHandler();
    // The selection is destroyed before the handler in each round, so a handler that kept a
    // reference would be left with a dead object; the two counts below must be back to 0 by then.
    FileDropObject selection(test.files, test.servesFileList);
    EXPECT_EQ(InitializeWith(handler.Get(), nullptr, &selection), test.answer) << test.name;
    EXPECT_EQ(selection.MediaNotReleased(), 0) << test.name;
    EXPECT_EQ(selection.ReferencesHeldByOthers(), 0) << test.name;
  }

  ComPtr<IContextMenu> handler = NewHandler();
  EXPECT_EQ(InitializeWith(handler.Get(), nullptr, nullptr), E_INVALIDARG) << "neither selection nor folder";
}

TEST_F(OpenQuenvarTest, InitializeTakesTheFolderOfABackgroundMenu) {
  ScratchFolder scratch;
  // The scratch folder exists on disk, so the shell can turn its path into an item id list. The
  // caller owns that list and frees it with ILFree.
  PIDLIST_ABSOLUTE folder = ILCreateFromPathW(scratch.path.c_str());
  ASSERT_NE(folder, nullptr);
  ComPtr<IContextMenu> handler = NewHandler();
  EXPECT_EQ(InitializeWith(handler.Get(), folder, nullptr), S_OK);
  ILFree(folder);

  // A place with no file-system path ("This PC") gets no item.
  PIDLIST_ABSOLUTE computer = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer), S_OK);
  // Uses the handler that has just accepted a folder: the earlier success must not carry over to a
  // place that has no path.
  EXPECT_EQ(InitializeWith(handler.Get(), computer, nullptr), E_INVALIDARG);
  ILFree(computer);
}

// Text beyond 127 characters is cut, and a position without an item gives an empty string.
std::wstring MenuItemText(HMENU menu, UINT position) {
  wchar_t text[128] = {};
  GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
  return text;
}

TEST_F(OpenQuenvarTest, MenuGetsOneItemWithItsPicture) {
  ComPtr<IContextMenu> handler = NewHandler();
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 1, L"Open");
  AppendMenuW(menu, MF_STRING, 2, L"Properties");

  // The arguments ask for insertion at position 1 with command ids from 100 to 200. S_OK carries
  // the code 0, meaning no ids were used.
  EXPECT_EQ(handler->QueryContextMenu(menu, 1, 100, 200, CMF_DEFAULTONLY), S_OK);
  EXPECT_EQ(GetMenuItemCount(menu), 2) << "a default-verb query adds nothing";

  // The code part of the answer is the highest id offset used plus one: a single item at offset 0
  // gives 1. The caller relies on it to number the next handler's items.
  EXPECT_EQ(handler->QueryContextMenu(menu, 1, 100, 200, CMF_NORMAL), MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1));
  ASSERT_EQ(GetMenuItemCount(menu), 3);
  EXPECT_EQ(MenuItemText(menu, 0), L"Open");
  EXPECT_EQ(MenuItemText(menu, 1), L"Open Quenvar Here...");
  EXPECT_EQ(MenuItemText(menu, 2), L"Properties");
  MENUITEMINFOW item = {};
  item.cbSize = sizeof(item);
  item.fMask = MIIM_ID | MIIM_CHECKMARKS;
  ASSERT_TRUE(GetMenuItemInfoW(menu, 1, TRUE, &item));
  // The first id offered, 100, plus offset 0. InvokeCommand later gets the offset, not this id.
  EXPECT_EQ(item.wID, 100u);
  EXPECT_NE(item.hbmpUnchecked, nullptr) << "the picture beside the item";
  EXPECT_EQ(item.hbmpChecked, nullptr);
  DestroyMenu(menu);
}

// Checks the answer, the text and the bytes behind it for each kind of string, in ANSI and in
// Unicode.
TEST_F(OpenQuenvarTest, CommandStringsAreCutToTheCallersBuffer) {
  ComPtr<IContextMenu> handler = NewHandler();
  struct Case {
    UINT_PTR offset;
    UINT kind;
    UINT size;
    HRESULT answer;
    const char* text;  // expected buffer content; nullptr = untouched
  };
  // Sizes count characters including the terminator. "OpenQuenvar" has 11 characters and needs 12:
  // with 11 it is cut to "OpenQuenva" and still terminated. The help text has 20 and needs 21.
  const Case cases[] = {
      {1, GCS_VERBA, 64, E_INVALIDARG, nullptr},
      {1, GCS_HELPTEXTW, 64, E_INVALIDARG, nullptr},
      {0, GCS_VERBA, 0, E_INVALIDARG, nullptr},
      {0, GCS_VERBA, 10, STRSAFE_E_INSUFFICIENT_BUFFER, "OpenQuenv"},
      {0, GCS_VERBA, 11, STRSAFE_E_INSUFFICIENT_BUFFER, "OpenQuenva"},
      {0, GCS_VERBA, 12, S_OK, "OpenQuenvar"},
      {0, GCS_VERBA, 64, S_OK, "OpenQuenvar"},
      {0, GCS_HELPTEXTA, 0, E_INVALIDARG, nullptr},
      {0, GCS_HELPTEXTA, 1, STRSAFE_E_INSUFFICIENT_BUFFER, ""},
      {0, GCS_HELPTEXTA, 10, STRSAFE_E_INSUFFICIENT_BUFFER, "Open Quen"},
      {0, GCS_HELPTEXTA, 64, S_OK, "Open Quenvar Here..."},
      {0, GCS_VERBW, 0, E_INVALIDARG, nullptr},
      {0, GCS_VERBW, 10, STRSAFE_E_INSUFFICIENT_BUFFER, "OpenQuenv"},
      {0, GCS_VERBW, 64, S_OK, "OpenQuenvar"},
      {0, GCS_HELPTEXTW, 0, E_INVALIDARG, nullptr},
      {0, GCS_HELPTEXTW, 10, STRSAFE_E_INSUFFICIENT_BUFFER, "Open Quen"},
      {0, GCS_HELPTEXTW, 20, STRSAFE_E_INSUFFICIENT_BUFFER, "Open Quenvar Here.."},
      {0, GCS_HELPTEXTW, 21, S_OK, "Open Quenvar Here..."},
      {0, GCS_HELPTEXTW, 64, S_OK, "Open Quenvar Here..."},
      {0, GCS_VALIDATEA, 64, S_OK, nullptr},
      {0, GCS_VALIDATEW, 64, S_OK, nullptr},
  };
  constexpr unsigned char kUntouched = 0xA5;
  for (const Case& test : cases) {
    // The W kinds carry the GCS_UNICODE bit; for them the handler writes wchar_t through the CHAR
    // pointer.
    const bool wide = (test.kind & GCS_UNICODE) != 0;
    SCOPED_TRACE(testing::Message() << "kind " << test.kind << ", offset " << test.offset << ", size " << test.size);
    // The largest size in the table, 64 wide characters, takes 128 bytes, so at least half of the
    // buffer stays behind as a guard against writing too far.
    unsigned char buffer[256];
    std::memset(buffer, kUntouched, sizeof(buffer));
    EXPECT_EQ(handler->GetCommandString(test.offset, test.kind, nullptr, reinterpret_cast<CHAR*>(buffer), test.size),
              test.answer);

    const size_t characterSize = wide ? sizeof(wchar_t) : 1;
    size_t written = 0;
    if (test.text != nullptr) {
      // Length in bytes with the terminator: "OpenQuenv" in wide form gives (9 + 1) * 2 = 20.
      written = (std::strlen(test.text) + 1) * characterSize;
      std::vector<unsigned char> expected(written, 0);
      // The expected texts are plain ASCII, so each wide character is its ASCII byte followed by a
      // zero byte, which the vector already holds.
      for (size_t i = 0; test.text[i] != 0; ++i) expected[i * characterSize] = test.text[i];
      EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + written), expected);
    }
    // Where no text is expected, written is 0 and the whole buffer must still hold the fill byte.
    // Otherwise the check begins right after the terminator.
    for (size_t i = written; i < sizeof(buffer); ++i) {
      if (buffer[i] != kUntouched) {
        ADD_FAILURE() << "byte " << i << " written";
        break;
      }
    }
  }
}

// Drives the handler to its last step, starting the program, with a stand-in program that
// records how it was started.
class ProgramStartTest : public OpenQuenvarTest {
 protected:
  std::wstring MakeFolder(const std::wstring& name) {
    const std::wstring folder = scratch.path + L"\\" + name;
    // Creates missing parents and accepts a folder that already exists, so several files can be
    // made in the same one.
    std::filesystem::create_directories(folder);
    return folder;
  }
  std::wstring MakeFile(const std::wstring& folder, const std::wstring& name) {
    // Takes the folder's name below the scratch folder, not a full path.
    const std::wstring file = MakeFolder(folder) + L"\\" + name;
    EXPECT_TRUE(WriteFileText(file, "picture"));
    return file;
  }

  // Picks the menu item and waits for the program to report how it was started.
  bool PickAndWaitForStart(IContextMenu* handler, ProgramStart& start) {
    // The item is picked inside the callback, so that Await surrounds the start it is to observe.
    // Offset 0 is the handler's only item.
    return program.Await(
        [&] {
          CMINVOKECOMMANDINFO invocation = InvocationOf(MAKEINTRESOURCEA(0));
          EXPECT_EQ(handler->InvokeCommand(&invocation), S_OK);
        },
        start);
  }

  // A picture below folders nested past 300 characters.
  std::wstring MakeDeepFile() {
    const std::wstring file = MakeDeepFolder(scratch.path) + L"\\a.jpg";
    // The prefix lets the file be created past the usual path limit. The path is returned without
    // it, and so the handler sees it in that form.
    EXPECT_TRUE(WriteFileText(L"\\\\?\\" + file, "picture"));
    return file;
  }
  static std::wstring CurrentFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    return folder;
  }

  // The recorded program is built from the scratch path and the registry value, so both must be
  // declared before it; destruction then runs the other way, program first.
  ScratchFolder scratch;
  ProgramFolderValue programValue;
  RecordedProgram program{scratch.path, programValue};
  const std::wstring& programFolder = program.folder;
};

TEST_F(ProgramStartTest, ProgramGetsTheSelectedPathAsItsWholeTail) {
  const std::wstring photos = MakeFolder(L"Photo shoot");
  const std::wstring longFolder = MakeFolder(std::wstring(100, L'd'));
  // Fills the path up to 259 characters, the longest that fits in MAX_PATH with its terminator.
  // With a scratch path of 40, the folder has 141 characters and the name gets 259 - 141 - 1 =
  // 117. The scratch path must be shorter than 157 characters to leave room for a name.
  const size_t longNameSize = 259 - longFolder.size() - 1;
  struct Case {
    const char* name;
    std::wstring selected;
    std::wstring workingFolder;
  };
  // A selected file is expected to start the program in the folder that holds it, a selected
  // folder in that folder itself.
  const Case cases[] = {
      {"file with blanks", MakeFile(L"Photo shoot", L"beach at noon.jpg"), photos},
      {"folder with blanks", photos, photos},
      {"name outside the ANSI code page", MakeFile(L"Caf\u00e9 \u65e5\u672c", L"\u03a9mega \u0416.jpg"),
       scratch.path + L"\\Caf\u00e9 \u65e5\u672c"},
      {"path of 259 characters", MakeFile(std::wstring(100, L'd'), std::wstring(longNameSize, L'n')), longFolder},
      // No program starts in a folder that long: it starts where the caller is.
      {"path past 300 characters", MakeDeepFile(), CurrentFolder()},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ComPtr<IContextMenu> handler = NewHandler();
    FileDropObject selection({test.selected});
    ASSERT_EQ(InitializeWith(handler.Get(), nullptr, &selection), S_OK);
    ProgramStart start;
    ASSERT_TRUE(PickAndWaitForStart(handler.Get(), start));
    EXPECT_EQ(CommandTail(start.commandLine), test.selected) << Utf8(start.commandLine);
    EXPECT_NE(start.commandLine.find(L"quenvar.exe"), std::wstring::npos) << Utf8(start.commandLine);
    // Windows folder names ignore case, so the comparison does too.
    EXPECT_EQ(_wcsicmp(start.workingFolder.c_str(), test.workingFolder.c_str()), 0) << Utf8(start.workingFolder);
  }
}

TEST_F(ProgramStartTest, BackgroundMenuStartsTheProgramOnThatFolder) {
  const std::wstring folder = MakeFolder(L"Holiday 2024");
  PIDLIST_ABSOLUTE location = ILCreateFromPathW(folder.c_str());
  ASSERT_NE(location, nullptr);
  ComPtr<IContextMenu> handler = NewHandler();
  ASSERT_EQ(InitializeWith(handler.Get(), location, nullptr), S_OK);
  // Freed before the item is picked, so the handler must have taken what it needs during
  // Initialize.
  ILFree(location);

  ProgramStart start;
  ASSERT_TRUE(PickAndWaitForStart(handler.Get(), start));
  EXPECT_EQ(CommandTail(start.commandLine), folder) << Utf8(start.commandLine);
  EXPECT_EQ(_wcsicmp(start.workingFolder.c_str(), folder.c_str()), 0) << Utf8(start.workingFolder);
}

TEST_F(ProgramStartTest, ProgramFolderIsTakenFromAnyKindOfStringValue) {
  const std::wstring picture = MakeFile(L"Photos", L"a.jpg");
  const std::wstring withBackslash = programFolder + L"\\";
  // The nulls are added one at a time because a literal with a null inside would be cut there. The
  // last two end the second string and the list.
  const std::wstring multiString = programFolder + L'\0' + L"C:\\Other" + L'\0' + L'\0';
  struct Case {
    const char* name;
    DWORD type;
    std::wstring data;  // stored as it stands, without an added terminator
  };
  const Case cases[] = {
      {"folder ending in a backslash", REG_SZ, withBackslash + L'\0'},
      {"expandable string", REG_EXPAND_SZ, programFolder + L'\0'},
      {"multi-string: its first string", REG_MULTI_SZ, multiString},
      {"string stored without its terminator", REG_SZ, programFolder},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The byte count covers just the characters in data, not the hidden terminator of
    // std::wstring. That is how the last case is stored unterminated while the others bring their
    // own null.
    programValue.Set(test.type, test.data.data(), test.data.size() * sizeof(wchar_t));
    ComPtr<IContextMenu> handler = NewHandler();
    FileDropObject selection({picture});
    ASSERT_EQ(InitializeWith(handler.Get(), nullptr, &selection), S_OK);
    ProgramStart start;
    ASSERT_TRUE(PickAndWaitForStart(handler.Get(), start));
    EXPECT_EQ(CommandTail(start.commandLine), picture) << Utf8(start.commandLine);
  }
}

TEST_F(ProgramStartTest, MissingProgramIsReportedInAMessageBox) {
  const std::wstring picture = MakeFile(L"Photos", L"a.jpg");
  const DWORD number = 7;
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  // Each step replaces the registry value left by the round before, so the cases do not build on
  // one another.
  const Case cases[] = {
      {"value missing", [&] { programValue.Remove(); }},
      {"value not a string", [&] { programValue.Set(REG_DWORD, &number, sizeof(number)); }},
      {"empty folder", [&] { programValue.SetFolder(L""); }},
      {"no program in the folder", [&] { programValue.SetFolder(scratch.path + L"\\Elsewhere"); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    test.arrange();
    ComPtr<IContextMenu> handler = NewHandler();
    FileDropObject selection({picture});
    ASSERT_EQ(InitializeWith(handler.Get(), nullptr, &selection), S_OK);

    // Has to exist before the item is picked: a message box keeps InvokeCommand from returning
    // until it is closed. Its scope ends with the round, so the next round can set up its own
    // closer and start with an empty list.
    DialogCloser closer;
    ASSERT_TRUE(closer.IsWatching());
    CMINVOKECOMMANDINFO invocation = InvocationOf(MAKEINTRESOURCEA(0));
    // A missing program still counts as a handled command; the user learns of it from the message
    // box, not the caller from the result.
    EXPECT_EQ(handler->InvokeCommand(&invocation), S_OK);
    // Must be fatal, since the lines below index the first dialog.
    ASSERT_EQ(closer.Dialogs().size(), 1u);
    EXPECT_EQ(closer.Dialogs()[0].caption, L"Error");
    const std::vector<std::wstring>& texts = closer.Dialogs()[0].texts;
    // The list holds the button texts as well as the message, so the message is searched for and
    // not expected at a fixed place.
    EXPECT_NE(std::find(texts.begin(), texts.end(), kMissingProgramText), texts.end());
    EXPECT_FALSE(program.HasStarted()) << "nothing started";
  }
}

TEST_F(ProgramStartTest, RefusesWhatItCannotRun) {
  const std::wstring picture = MakeFile(L"Photos", L"a.jpg");
  ComPtr<IContextMenu> handler = NewHandler();
  FileDropObject selection({picture});
  ASSERT_EQ(InitializeWith(handler.Get(), nullptr, &selection), S_OK);

  EXPECT_EQ(handler->InvokeCommand(nullptr), E_INVALIDARG);
  // This is the very verb GetCommandString reports for the item, yet InvokeCommand accepts only
  // the offset form.
  CMINVOKECOMMANDINFO byVerb = InvocationOf("OpenQuenvar");
  EXPECT_EQ(handler->InvokeCommand(&byVerb), E_INVALIDARG) << "verbs given as text are refused";

  // A "program" the shell cannot start: E_INVALIDARG, whatever the shell shows about it.
  ASSERT_TRUE(WriteFileText(programFolder + L"\\quenvar.exe", "not a program"));
  // Any dialog opened on this thread about the failed start would otherwise wait for a user. How
  // many appear is left unchecked.
  DialogCloser closer;
  CMINVOKECOMMANDINFO invocation = InvocationOf(MAKEINTRESOURCEA(0));
  EXPECT_EQ(handler->InvokeCommand(&invocation), E_INVALIDARG);
  EXPECT_FALSE(program.HasStarted());
}

}  // namespace
