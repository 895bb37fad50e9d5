// The "Convert with Quenvar" commands driven as Explorer drives them: the classic submenu
// and Windows 11's IExplorerCommand objects list the saved presets and start the program
// with a preset and a response file; the real program, started with what was recorded,
// then converts exactly the selection.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "DovrelleLibrary.h"
#include "FileDropObject.h"
#include "ProgramStartRecord.h"
#include "ScratchFolder.h"
#include "Utf8Text.h"
#include "ui/res/resource.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr wchar_t kPresetsKey[] = L"Software\\Tellbrook\\Quenvar\\Presets";
constexpr wchar_t kResponsePrefix[] = L"/preset @\"";

// Presets saved for one test under HKEY_CURRENT_USER\...\Presets, deleted afterwards.
class SavedPresets {
 public:
  // Deletes just the names Save has recorded. A key that a test has already removed makes the call
  // fail, which does no harm as the result is ignored.
  ~SavedPresets() {
    for (const std::wstring& name : names) RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(kPresetsKey) + L"\\" + name).c_str());
  }
  // A preset with the given numbers (DWORD) and texts (REG_SZ), as the program saves them.
  void Save(const std::wstring& name, const std::vector<std::pair<std::wstring, DWORD>>& numbers = {},
            const std::vector<std::pair<std::wstring, std::wstring>>& texts = {}) {
    HKEY key = nullptr;
    // A failed assertion leaves only Save, not the calling test, which then runs on without this
    // preset.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kPresetsKey) + L"\\" + name).c_str(), 0, nullptr, 0,
                              KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Recorded as soon as the key exists, so the destructor removes it whatever happens to the
    // values below.
    names.push_back(name);
    for (const auto& [value, number] : numbers)
      RegSetValueExW(key, value.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    // The size of a REG_SZ value is in bytes and includes the closing null: a text of 3 characters
    // is stored as (3 + 1) * 2 = 8 bytes.
    for (const auto& [value, text] : texts)
      RegSetValueExW(key, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }

 private:
  std::vector<std::wstring> names;
};

std::wstring MenuItemText(HMENU menu, UINT position) {
  wchar_t text[300] = {};
  GetMenuStringW(menu, position, text, 300, MF_BYPOSITION);
  return text;
}

// The texts of a submenu, "-" for a separator.
std::vector<std::wstring> MenuTexts(HMENU menu) {
  std::vector<std::wstring> texts;
  // GetMenuItemCount answers -1 for an invalid menu, so the loop does not run and the list stays
  // empty.
  for (int i = 0; i < GetMenuItemCount(menu); ++i)
    texts.push_back((GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) != 0 ? L"-" : MenuItemText(menu, i));
  return texts;
}

// What the extension handed the program: the preset and the selection, from the response
// file whose name is the tail. Deletes the file, as the program does.
struct ResponseFile {
  std::wstring path;
  std::wstring preset;
  std::vector<std::wstring> paths;
  bool hasByteOrderMark = false;
  bool linesEndInCrLf = false;
};

// Answers false when the tail has another form, the file cannot be opened or it holds no complete
// line. The two format flags are only recorded here; the tests decide what they must be. With
// `remove` false the file stays for a program that is still to read it.
bool ReadResponseFile(const std::wstring& tail, ResponseFile& response, bool remove = true) {
  if (!tail.starts_with(kResponsePrefix) || !tail.ends_with(L'"')) return false;
  // std::size counts the closing null, so the prefix of 10 characters has size 11. The text starts
  // at 10 and is 11 shorter than the tail, which drops the prefix and the last quote: a tail of 19
  // characters gives a path of 8.
  response.path = tail.substr(std::size(kResponsePrefix) - 1, tail.size() - std::size(kResponsePrefix));
  HANDLE file = CreateFileW(response.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The file is read as UTF-16, so its size in bytes is halved to get the number of characters.
  std::wstring text(GetFileSize(file, nullptr) / sizeof(wchar_t), L'\0');
  DWORD read = 0;
  ReadFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr);
  CloseHandle(file);
  if (remove) DeleteFileW(response.path.c_str());
  response.hasByteOrderMark = text.starts_with(L'\xFEFF');
  // The mark has to go before the lines are split, or it would become the first character of the
  // preset's name.
  if (response.hasByteOrderMark) text.erase(0, 1);
  response.linesEndInCrLf = text.ends_with(L"\r\n");
  std::vector<std::wstring> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find(L"\r\n", start);
    // Text after the last line end is dropped, so a path whose line is not finished is missing
    // from `paths` and the comparison with the selection fails.
    if (end == std::wstring::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  if (lines.empty()) return false;
  // The first line is the preset and the others are the paths; a file with the preset alone gives
  // an empty list, not a failure.
  response.preset = lines.front();
  response.paths.assign(lines.begin() + 1, lines.end());
  return true;
}

// quenvar.exe of the build, as the Windows side names it.
std::wstring RealProgramPath() {
  std::wstring path = std::filesystem::path(QUENVAR_PROGRAM).wstring();
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// A 2 x 2 picture, 24 bits, as a BMP file.
std::string TinyBitmap() {
  // 14 bytes of file header, 40 of picture header and 16 of pixels make 70. A row of 2 pixels
  // takes 6 bytes but is padded to a multiple of 4, so the two rows take 2 * 8 = 16.
  std::string bytes(70, '\0');
  // Writes a number with its lowest byte first, as BMP files need it: put(2, 70, 4) stores 70, 0,
  // 0, 0 from offset 2 on.
  auto put = [&](size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, 70, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, 2, 4);
  put(22, 2, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, 16, 4);
  for (size_t i = 54; i < 70; ++i) bytes[i] = static_cast<char>(i * 13);
  return bytes;
}

// Gives each test a COM apartment, the loaded extension, a scratch folder, a recorder in the
// program's place and a set of presets. A test usually saves presets, gets a handler for some
// paths, picks an item inside program.Await and checks the recorded command line. COM pointers
// must be local to the test body, so that they are released before TearDown closes the apartment
// and before `library` is destroyed.
class ConvertWithQuenvarTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_TRUE(library.IsLoaded());
  }
  void TearDown() override { CoUninitialize(); }

  template <typename Interface>
  ComPtr<Interface> Create(REFCLSID classId) {
    ComPtr<IClassFactory> factory;
    // Only EXPECT can be used here, since the ASSERT macros need a function returning void. After
    // a failure the pointer returned is empty, so callers that go on should check it.
    EXPECT_EQ(library.GetClassObject(classId, IID_PPV_ARGS(&factory)), S_OK);
    ComPtr<Interface> object;
    if (factory) {
      EXPECT_EQ(factory->CreateInstance(nullptr, IID_PPV_ARGS(&object)), S_OK);
    }
    return object;
  }

  // The classic handler, initialised with `paths` as Explorer's selection.
  ComPtr<IContextMenu> ClassicHandlerFor(const std::vector<std::wstring>& paths) {
    ComPtr<IContextMenu> handler = Create<IContextMenu>(kConvertWithQuenvarClassId);
    ComPtr<IShellExtInit> init;
    EXPECT_EQ(handler.As(&init), S_OK);
    // The selection lives on this stack frame while the handler outlives it. The handler must
    // therefore take what it needs during Initialize and keep no reference, which the two counts
    // below verify.
    FileDropObject selection(paths);
    EXPECT_EQ(init->Initialize(nullptr, &selection, nullptr), S_OK);
    EXPECT_EQ(selection.MediaNotReleased(), 0);
    EXPECT_EQ(selection.ReferencesHeldByOthers(), 0);
    return handler;
  }

  // Builds the menu and picks the submenu's item `text`; answers InvokeCommand's result.
  static HRESULT Pick(IContextMenu* handler, const std::wstring& text) {
    // The menu is built afresh for each pick, with command ids from 100 to 200, and the handler's
    // popup is inserted at position 0.
    HMENU menu = CreatePopupMenu();
    const HRESULT built = handler->QueryContextMenu(menu, 0, 100, 200, CMF_NORMAL);
    EXPECT_TRUE(SUCCEEDED(built));
    HMENU submenu = GetSubMenu(menu, 0);
    int offset = -1;
    // Finds the item by its text and turns its id into an offset from the first id: id 101 gives
    // 1. The offset stays -1 when there is no submenu or no such item.
    for (int i = 0; submenu != nullptr && i < GetMenuItemCount(submenu); ++i)
      if (MenuItemText(submenu, i) == text) offset = static_cast<int>(GetMenuItemID(submenu, i)) - 100;
    // Destroying the menu also destroys its submenu, so the handler has to carry out the command
    // without them.
    DestroyMenu(menu);
    EXPECT_GE(offset, 0) << Utf8(text);
    if (offset < 0) return E_FAIL;
    CMINVOKECOMMANDINFO invocation = {};
    invocation.cbSize = sizeof(invocation);
    // A verb whose high word is zero is read as a command offset and not as a pointer to a name.
    invocation.lpVerb = MAKEINTRESOURCEA(offset);
    return handler->InvokeCommand(&invocation);
  }

  std::wstring MakeFile(const std::wstring& folder, const std::wstring& name, const std::string& contents = TinyBitmap()) {
    std::filesystem::create_directories(std::filesystem::path(L"\\\\?\\" + folder));
    const std::wstring file = folder + L"\\" + name;
    EXPECT_TRUE(WriteFileText(L"\\\\?\\" + file, contents));
    return file;
  }

  // Two pictures and a text file of one folder, a folder with a picture and a subfolder,
  // and a picture below folders nested past 300 characters: names with blanks, "&" and
  // letters outside the ANSI code page.
  std::vector<std::wstring> MakeSelection() {
    const std::wstring shoot = scratch.path + L"\\Shoot & more";
    const std::wstring album = scratch.path + L"\\Album 2024 \u65e5\u672c";
    // This picture lies beside selected ones but is not in the list returned, so converting the
    // whole folder instead of the selection would show up as one file too many.
    MakeFile(shoot, L"left alone.bmp");
    MakeFile(album, L"a.bmp");
    MakeFile(album + L"\\sub folder", L"b.bmp");
    // The order matters, as tests compare the whole list and take its first entry for "More...".
    // Converting it all gives five pictures: two from the first folder, two from the album and the
    // deep one; the text file is skipped.
    return {MakeFile(shoot, L"beach at noon.bmp"), MakeFile(shoot, L"Caf\u00e9 \u0416.bmp"),
            MakeFile(shoot, L"notes.txt", "not a picture"), album,
            MakeFile(MakeDeepFolder(scratch.path), L"deep picture.bmp")};
  }

  DovrelleLibrary library;
  ScratchFolder scratch;
  ProgramFolderValue programValue;
  // Built from `scratch` and `programValue`, which must stay declared above it, as members are
  // initialised in the order of declaration.
  RecordedProgram program{scratch.path, programValue};
  SavedPresets presets;
};

TEST_F(ConvertWithQuenvarTest, ClassicSubmenuListsTheSavedPresetsSortedThenMore) {
  const std::wstring picture = MakeFile(scratch.path, L"a.bmp");
  // Each case saves its presets beside those of the cases before it, unless it starts afresh.
  struct Case {
    const char* name;
    std::vector<std::wstring> saved;
    std::vector<std::wstring> expected;
    bool startAfresh = false;
  };
  std::vector<std::wstring> twenty, firstSixteen;
  // Gives "Preset A" to "Preset T"; the first sixteen end with "Preset P".
  for (int i = 0; i < 20; ++i) twenty.push_back(L"Preset " + std::wstring(1, static_cast<wchar_t>(L'A' + i)));
  firstSixteen.assign(twenty.begin(), twenty.begin() + 16);
  firstSixteen.insert(firstSixteen.end(), {L"-", L"More..."});
  const Case cases[] = {
      {"none", {}, {L"More..."}},
      {"two, sorted without regard to case",
       {L"web small", L"Archive & print"},
       {L"Archive & print", L"web small", L"-", L"More..."}},
      {"a name with quotes and one outside ASCII",
       {L"\u00d6lbild", L"Print \"A4\""},
       {L"Archive & print", L"Print \"A4\"", L"web small", L"\u00d6lbild", L"-", L"More..."}},
      {"twenty: the first sixteen", twenty, firstSixteen, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Without this, "Archive & print" from an earlier case would sort first and push "Preset P"
    // out of the sixteen.
    if (test.startAfresh) RegDeleteTreeW(HKEY_CURRENT_USER, kPresetsKey);
    for (const std::wstring& name : test.saved) presets.Save(name);
    ComPtr<IContextMenu> handler = ClassicHandlerFor({picture});
    HMENU menu = CreatePopupMenu();
    // An item already in the menu shows whether the handler respects the insert position 1 and
    // leaves the others alone.
    AppendMenuW(menu, MF_STRING, 1, L"Open");
    EXPECT_EQ(handler->QueryContextMenu(menu, 1, 100, 200, CMF_DEFAULTONLY), S_OK);
    EXPECT_EQ(GetMenuItemCount(menu), 1) << "a default-verb query adds nothing";

    const HRESULT built = handler->QueryContextMenu(menu, 1, 100, 200, CMF_NORMAL);
    // Separators take no command id, so they are not counted. In the case with two presets the
    // three commands are both presets and "More...".
    const size_t commands = std::count_if(test.expected.begin(), test.expected.end(), [](auto& t) { return t != L"-"; });
    // The code part of the result tells the caller how many ids are used up, so that the next
    // handler can start after them; the popup item itself is not in this count.
    EXPECT_EQ(built, MAKE_HRESULT(SEVERITY_SUCCESS, 0, commands));
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(MenuItemText(menu, 1), L"Convert with Quenvar");
    HMENU submenu = GetSubMenu(menu, 1);
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(MenuTexts(submenu), test.expected);
    DestroyMenu(menu);

    HMENU tooSmall = CreatePopupMenu();
    // The last id is inclusive, so this range is one short: three commands get only 100 to 101.
    // With "More..." alone the range is 100 to 99, which is empty.
    EXPECT_EQ(handler->QueryContextMenu(tooSmall, 0, 100, static_cast<UINT>(100 + commands - 2), CMF_NORMAL),
              E_INVALIDARG)
        << "not enough command ids";
    // The refusal must come before anything is inserted; a half-filled menu would fail here.
    EXPECT_EQ(GetMenuItemCount(tooSmall), 0);
    DestroyMenu(tooSmall);
  }
}

TEST_F(ConvertWithQuenvarTest, PickingAPresetStartsTheProgramWithTheSelectionInAResponseFile) {
  presets.Save(L"Web small");
  presets.Save(L"Print \"A4\" & more");
  const std::vector<std::wstring> selection = MakeSelection();
  ComPtr<IContextMenu> handler = ClassicHandlerFor(selection);
  // The second name has quotes and an ampersand, which would be hard to pass on a command line; in
  // the response file it has to arrive unchanged.
  for (const std::wstring preset : {L"Web small", L"Print \"A4\" & more"}) {
    SCOPED_TRACE(Utf8(preset));
    ProgramStart start;
    // The pick runs inside Await, which fills `start` with the program start that the pick causes.
    ASSERT_TRUE(program.Await([&] { EXPECT_EQ(Pick(handler.Get(), preset), S_OK); }, start));
    const std::wstring tail = CommandTail(start.commandLine);
    ResponseFile response;
    ASSERT_TRUE(ReadResponseFile(tail, response)) << Utf8(start.commandLine);
    wchar_t temporary[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temporary);
    // GetTempPathW ends its answer with a backslash, so the file name follows directly.
    EXPECT_TRUE(response.path.starts_with(std::wstring(temporary) + L"quenvar-")) << Utf8(response.path);
    EXPECT_TRUE(response.path.ends_with(L".txt")) << Utf8(response.path);
    EXPECT_TRUE(response.hasByteOrderMark);
    EXPECT_TRUE(response.linesEndInCrLf);
    EXPECT_EQ(response.preset, preset);
    // Compares order as well as content: the paths must come as they were selected, the text file
    // and the folder included, because sorting out what is a picture is left to the program.
    EXPECT_EQ(response.paths, selection);
    // The working folder is the one that holds the first selected item. Its case may differ, as
    // file names on Windows ignore it.
    EXPECT_EQ(_wcsicmp(start.workingFolder.c_str(), (scratch.path + L"\\Shoot & more").c_str()), 0)
        << Utf8(start.workingFolder);
  }

  // "More..." opens the window on the first selected item, as "Open Quenvar Here..." does.
  ProgramStart start;
  // Here the tail is the bare path, with neither a preset nor a response file.
  ASSERT_TRUE(program.Await([&] { EXPECT_EQ(Pick(handler.Get(), L"More..."), S_OK); }, start));
  EXPECT_EQ(CommandTail(start.commandLine), selection.front());
}

TEST_F(ConvertWithQuenvarTest, BackgroundMenuConvertsThatFolder) {
  presets.Save(L"Web small");
  const std::wstring folder = scratch.path + L"\\Holiday & more";
  MakeFile(folder, L"a.bmp");
  PIDLIST_ABSOLUTE location = ILCreateFromPathW(folder.c_str());
  ASSERT_NE(location, nullptr);
  ComPtr<IContextMenu> handler = Create<IContextMenu>(kConvertWithQuenvarClassId);
  ComPtr<IShellExtInit> init;
  ASSERT_EQ(handler.As(&init), S_OK);
  // For a click on a folder's background there is no data object, only the folder's item id list.
  // It is freed right after the call, so the handler must have taken its own copy or path by then.
  ASSERT_EQ(init->Initialize(location, nullptr, nullptr), S_OK);
  ILFree(location);

  ProgramStart start;
  ASSERT_TRUE(program.Await([&] { EXPECT_EQ(Pick(handler.Get(), L"Web small"), S_OK); }, start));
  ResponseFile response;
  ASSERT_TRUE(ReadResponseFile(CommandTail(start.commandLine), response));
  // The folder itself is passed on as one path; its pictures are not listed one by one.
  EXPECT_EQ(response.paths, std::vector<std::wstring>{folder});
}

// The selection as Explorer hands it to Windows 11's commands.
ComPtr<IShellItemArray> ItemsOf(const std::vector<std::wstring>& paths) {
  std::vector<PIDLIST_ABSOLUTE> locations;
  for (const std::wstring& path : paths) {
    PIDLIST_ABSOLUTE location = nullptr;
    EXPECT_EQ(SHParseDisplayName(path.c_str(), nullptr, &location, 0, nullptr), S_OK) << Utf8(path);
    // A path that cannot be parsed has already failed the check above and is left out, so that no
    // null list gets into the array.
    if (location != nullptr) locations.push_back(location);
  }
  ComPtr<IShellItemArray> items;
  EXPECT_EQ(SHCreateShellItemArrayFromIDLists(static_cast<UINT>(locations.size()),
                                              const_cast<PCIDLIST_ABSOLUTE_ARRAY>(locations.data()), &items),
            S_OK);
  // The id lists belong to this function and are freed once the array exists; the array does not
  // depend on them.
  for (PIDLIST_ABSOLUTE location : locations) ILFree(location);
  return items;
}

// A text the command hands out, freed again.
template <typename Ask>
std::wstring TextOf(Ask ask) {
  // `ask` receives the address of a pointer, and the text it stores there belongs to the caller,
  // to be freed with CoTaskMemFree. A missing text becomes "(none)", as a std::wstring must not be
  // built from null.
  wchar_t* text = nullptr;
  EXPECT_EQ(ask(&text), S_OK);
  if (text == nullptr) return L"(none)";
  std::wstring result = text;
  CoTaskMemFree(text);
  return result;
}

TEST_F(ConvertWithQuenvarTest, WindowsElevenCommandsAnswerAndStartTheSameConversion) {
  presets.Save(L"web small");
  presets.Save(L"Archive");
  const std::wstring first = MakeFile(scratch.path + L"\\Shoot & more", L"beach at noon.bmp");
  const std::wstring second = MakeFile(scratch.path + L"\\Shoot & more", L"Caf\u00e9 \u0416.bmp");
  const std::wstring folder = scratch.path + L"\\Album 2024";
  MakeFile(folder, L"a.bmp");
  const std::vector<std::wstring> selection{first, second, folder};
  {
    // The block around these lines ends the life of all pointers to the extension's objects, so
    // that the last check of the test can expect the library to be free for unloading.
    ComPtr<IShellItemArray> items = ItemsOf(selection);
    ASSERT_TRUE(items);
    ComPtr<IExplorerCommand> convert = Create<IExplorerCommand>(kConvertCommandClassId);
    ASSERT_TRUE(convert);
    EXPECT_EQ(TextOf([&](wchar_t** text) { return convert->GetTitle(items.Get(), text); }), L"Convert with Quenvar");
    const std::wstring icon = TextOf([&](wchar_t** text) { return convert->GetIcon(items.Get(), text); });
    // An icon is named as "module,-id": the minus marks a resource id and not a position in the
    // file.
    EXPECT_EQ(_wcsicmp(icon.c_str(), (library.Path() + L",-300").c_str()), 0) << Utf8(icon);
    // Starts with a value other than the expected one, so the check fails if GetState answers S_OK
    // without setting it.
    EXPCMDSTATE state = ECS_DISABLED;
    EXPECT_EQ(convert->GetState(items.Get(), FALSE, &state), S_OK);
    EXPECT_EQ(state, static_cast<EXPCMDSTATE>(ECS_ENABLED));
    EXPCMDFLAGS flags = 0;
    EXPECT_EQ(convert->GetFlags(&flags), S_OK);
    EXPECT_EQ(flags, static_cast<EXPCMDFLAGS>(ECF_HASSUBCOMMANDS));

    ComPtr<IEnumExplorerCommand> subcommands;
    ASSERT_EQ(convert->EnumSubCommands(&subcommands), S_OK);
    std::vector<ComPtr<IExplorerCommand>> listed;
    std::vector<std::wstring> titles;
    for (;;) {
      IExplorerCommand* next = nullptr;
      ULONG fetched = 0;
      // Asks for one command at a time; S_FALSE with nothing fetched marks the end of the list.
      const HRESULT answer = subcommands->Next(1, &next, &fetched);
      if (answer != S_OK) {
        EXPECT_EQ(answer, S_FALSE);
        EXPECT_EQ(fetched, 0u);
        break;
      }
      listed.emplace_back(next);  // MinGW's ComPtr::Attach adds a reference of its own
      // Gives back the reference received from Next. `next` can still be used below because the
      // entry in `listed` holds one of its own.
      next->Release();
        titles.push_back(TextOf([&](wchar_t** text) { return next->GetTitle(items.Get(), text); }));
    }
    // The presets are sorted as in the classic submenu, but no separator stands before "More...".
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"Archive", L"web small", L"More..."}));
    ASSERT_EQ(subcommands->Reset(), S_OK);
    // Of the three commands, the first Skip passes two and leaves one, so the second cannot skip
    // two and answers S_FALSE.
    EXPECT_EQ(subcommands->Skip(2), S_OK);
    EXPECT_EQ(subcommands->Skip(2), S_FALSE);

    ProgramStart start;
    // Index 1 is "web small" in the titles checked above, and index 2, used further down, is
    // "More...".
    ASSERT_TRUE(program.Await([&] { EXPECT_EQ(listed[1]->Invoke(items.Get(), nullptr), S_OK); }, start));
    ResponseFile response;
    ASSERT_TRUE(ReadResponseFile(CommandTail(start.commandLine), response)) << Utf8(start.commandLine);
    EXPECT_EQ(response.preset, L"web small");
    EXPECT_EQ(response.paths, selection);

    ASSERT_TRUE(program.Await([&] { EXPECT_EQ(listed[2]->Invoke(items.Get(), nullptr), S_OK); }, start));
    EXPECT_EQ(CommandTail(start.commandLine), first) << "More... opens the window";

    // "Open Quenvar Here" is for one item only.
    ComPtr<IExplorerCommand> open = Create<IExplorerCommand>(kOpenCommandClassId);
    ASSERT_TRUE(open);
    EXPECT_EQ(TextOf([&](wchar_t** text) { return open->GetTitle(items.Get(), text); }), L"Open Quenvar Here");
    // `state` still holds ECS_ENABLED from the earlier query, so the hidden state must really be
    // written.
    EXPECT_EQ(open->GetState(items.Get(), FALSE, &state), S_OK);
    EXPECT_EQ(state, static_cast<EXPCMDSTATE>(ECS_HIDDEN));
    ComPtr<IShellItemArray> one = ItemsOf({folder});
    EXPECT_EQ(open->GetState(one.Get(), FALSE, &state), S_OK);
    EXPECT_EQ(state, static_cast<EXPCMDSTATE>(ECS_ENABLED));
    ASSERT_TRUE(program.Await([&] { EXPECT_EQ(open->Invoke(one.Get(), nullptr), S_OK); }, start));
    EXPECT_EQ(CommandTail(start.commandLine), folder);

    EXPECT_EQ(open->Invoke(nullptr, nullptr), E_INVALIDARG);
    // The command objects are still alive here, so the library must refuse to be unloaded.
    EXPECT_EQ(library.CanUnloadNow(), S_FALSE);
  }
  EXPECT_EQ(library.CanUnloadNow(), S_OK) << "every command and enumerator released";
}

// The whole way from Explorer's menu to the pictures: the extension's start is recorded,
// then the real program runs with that command line, shows its progress window and the
// summary, and converts exactly the selection into the preset's folder.
TEST_F(ConvertWithQuenvarTest, ProgramConvertsExactlyTheSelectionWithThePreset) {
  const std::wstring destination = scratch.path + L"\\Web out";
  // The quotes in the name go through the menu, the response file and the window title. The
  // destination folder is a value of the preset, and its expected files end in .png.
  presets.Save(L"Web \"png\"", {{L"Format", 4}, {L"UseSourceFolder", 0}, {L"IncludingSubfolders", 1}, {L"NavigateAfterConversion", 0}},
               {{L"DestPath", destination}});
  // The user's own settings, which a run with a preset neither uses nor changes.
  HKEY own = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Tellbrook\\Quenvar", 0, nullptr, 0, KEY_READ | KEY_WRITE,
                            nullptr, &own, nullptr),
            ERROR_SUCCESS);
  // Differs from the preset's 4, so a run that mixed up the two settings would be noticed by the
  // check at the end.
  const DWORD ownFormat = 3;
  RegSetValueExW(own, L"Format", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ownFormat), sizeof(ownFormat));
  // Removed beforehand, so that finding it afterwards would show that the run had stored a source
  // path among the user's settings.
  RegDeleteValueW(own, L"SourcePath");

  const std::vector<std::wstring> selection = MakeSelection();
  ComPtr<IContextMenu> handler = ClassicHandlerFor(selection);
  ProgramStart start;
  ASSERT_TRUE(program.Await([&] { EXPECT_EQ(Pick(handler.Get(), L"Web \"png\""), S_OK); }, start));
  const std::wstring tail = CommandTail(start.commandLine);
  ResponseFile response;
  // The file is kept this time, because the real program started below has to read it.
  ASSERT_TRUE(ReadResponseFile(tail, response, false));

  const std::wstring quenvar = RealProgramPath();
  // The quoted program path comes first, as in a normal command line, followed by the recorded
  // tail. CreateProcessW may write to this buffer, so it has to be a string that can be changed.
  std::wstring commandLine = L"\"" + quenvar + L"\" " + tail;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(quenvar.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process))
      << Utf8(quenvar);
  HWND window = nullptr;
  std::wstring summary;
  // Polls every 100 ms, at most 1200 times, which allows about two minutes. It ends early once the
  // summary is read, and on a timeout the summary stays empty and the check below fails.
  for (int wait = 0; wait < 1200 && summary.empty(); ++wait) {
    Sleep(100);
    window = FindWindowW(nullptr, L"Quenvar - Web \"png\"");
    wchar_t text[200] = {};
    // The button reading "Close" is taken as the sign that the run is over; only then is the other
    // text read as the summary.
    if (window != nullptr && GetDlgItemTextW(window, IDCANCEL, text, 200) > 0 && std::wstring(text) == L"Close") {
      GetDlgItemTextW(window, IDC_PRESET_FILE, text, 200);  // the summary line
      summary = text;
    }
  }
  EXPECT_EQ(summary, L"Converted 5, skipped 1, failed 0.");
  if (window != nullptr) {
    // "Details" shows why each file that was not converted was left.
    HWND list = GetDlgItem(window, IDC_PRESET_DETAILS);
    EXPECT_FALSE(IsWindowVisible(list));
    // SendMessage returns only after the window has handled the click, so the list's visibility
    // can be checked at once.
    SendMessageW(window, WM_COMMAND, IDC_PRESET_DETAILS_BUTTON, 0);
    EXPECT_TRUE(IsWindowVisible(list));
    // Only the skipped text file has a row; converted pictures are not listed.
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 1);
    wchar_t line[600] = {};
    // The list belongs to another process. Windows copies the text across for its own control
    // messages such as LB_GETTEXT, so a local buffer works.
    SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
    EXPECT_NE(std::wstring(line).find(L"\\notes.txt: skipped: not a picture"), std::wstring::npos) << Utf8(line);
    // Posted and not sent, so the test does not wait inside a window that is about to close.
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  }
  // The exit code is final only after the process has ended; after a timeout GetExitCodeProcess
  // would give STILL_ACTIVE, 259.
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // The run that skipped one file is expected to end with 1, not 0, although nothing failed.
  EXPECT_EQ(exitCode, 1u);

  std::set<std::wstring> written;
  // Looks at the destination's top level only, so "b.png" must lie there directly and not in a
  // copy of "sub folder". A set is used because the directory gives no fixed order.
  for (const auto& entry : std::filesystem::directory_iterator(destination)) written.insert(entry.path().filename().wstring());
  EXPECT_EQ(written, (std::set<std::wstring>{L"beach at noon.png", L"Caf\u00e9 \u0416.png", L"a.png", L"b.png",
                                             L"deep picture.png"}));
  EXPECT_EQ(GetFileAttributesW(response.path.c_str()), INVALID_FILE_ATTRIBUTES) << "the program deleted the file";

  DWORD format = 0, bytes = sizeof(format);
  EXPECT_EQ(RegQueryValueExW(own, L"Format", nullptr, nullptr, reinterpret_cast<BYTE*>(&format), &bytes),
            ERROR_SUCCESS);
  // The user's own format must still be 3 after a run whose preset says 4.
  EXPECT_EQ(format, ownFormat);
  EXPECT_EQ(RegQueryValueExW(own, L"SourcePath", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  RegCloseKey(own);
}

}  // namespace
