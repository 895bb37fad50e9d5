/*
 * Answers Explorer's calls on the menu commands. The base class supplies shared answers for title,
 * icon, state and flags, and the derived classes override what differs. ConvertCommand reads the
 * preset names when asked for its subcommands and wraps each in a PresetCommand. A click reaches
 * Invoke, which turns the shell items into paths through OnPaths and passes them to the program
 * starters. Allocation failures in the building and starting steps become E_OUTOFMEMORY, because a
 * C++ exception must not cross a COM call.
 */
#include "ContextMenu/ExplorerCommands.h"

#include <shlwapi.h>

#include <new>
#include <vector>

#include "ContextMenu/CommandEnumerator.h"
#include "ContextMenu/Module.h"
#include "ContextMenu/PresetNames.h"
#include "ContextMenu/ProgramStart.h"
#include "ContextMenu/Resource.h"
#include "ContextMenu/SelectionPaths.h"

namespace dovrelle {
namespace {

constexpr wchar_t kConvertTitle[] = L"Convert with Quenvar";
constexpr wchar_t kOpenTitle[] = L"Open Quenvar Here";
constexpr wchar_t kMoreTitle[] = L"More...";

// A copy of `text` in memory Explorer frees with CoTaskMemFree.
HRESULT HandOut(const std::wstring& text, LPWSTR* result) {
  if (result == nullptr) return E_POINTER;
  return SHStrDupW(text.c_str(), result);
}

// Runs `start` on the selection's paths; E_INVALIDARG when an item has no file-system path.
template <typename Start>
HRESULT OnPaths(IShellItemArray* items, Start start) {
  try {
    std::vector<std::wstring> paths;
    if (!PathsOfItems(items, paths)) return E_INVALIDARG;
    // Called inside the try block, so a failed allocation while the program is being started is
    // also turned into an HRESULT.
    return start(paths);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace

STDMETHODIMP ExplorerCommand::GetTitle(IShellItemArray*, LPWSTR* result) { return HandOut(title, result); }

STDMETHODIMP ExplorerCommand::GetIcon(IShellItemArray*, LPWSTR* result) {
  if (result == nullptr) return E_POINTER;
  *result = nullptr;
  try {
    const std::wstring library = module::FilePath();
    if (library.empty()) return HRESULT_FROM_WIN32(GetLastError());
    // The form is "file,-id": the minus sign makes the shell read the number as a resource id, not
    // as a position among the icons.
    return HandOut(library + L",-" + std::to_wstring(IDI_QUENVAR), result);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

STDMETHODIMP ExplorerCommand::GetToolTip(IShellItemArray*, LPWSTR* result) {
  if (result != nullptr) *result = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP ExplorerCommand::GetCanonicalName(GUID* name) {
  if (name != nullptr) *name = GUID_NULL;
  return E_NOTIMPL;
}

STDMETHODIMP ExplorerCommand::GetState(IShellItemArray*, BOOL, EXPCMDSTATE* state) {
  if (state == nullptr) return E_POINTER;
  *state = ECS_ENABLED;
  return S_OK;
}

STDMETHODIMP ExplorerCommand::GetFlags(EXPCMDFLAGS* flags) {
  if (flags == nullptr) return E_POINTER;
  *flags = ECF_DEFAULT;
  return S_OK;
}

STDMETHODIMP ExplorerCommand::EnumSubCommands(IEnumExplorerCommand** commands) {
  if (commands != nullptr) *commands = nullptr;
  return E_NOTIMPL;
}

ConvertCommand::ConvertCommand() : ExplorerCommand(kConvertTitle) {}

HRESULT ConvertCommand::Create(IUnknown* outer, REFIID interfaceId, void** result) {
  // Cleared before the aggregation check, so a refused caller is not left with a stale pointer.
  if (result != nullptr) *result = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  return CreateAs<ConvertCommand>(interfaceId, result);
}

// Only its subcommands do something.
STDMETHODIMP ConvertCommand::Invoke(IShellItemArray*, IBindCtx*) { return E_NOTIMPL; }

STDMETHODIMP ConvertCommand::GetFlags(EXPCMDFLAGS* flags) {
  if (flags == nullptr) return E_POINTER;
  *flags = ECF_HASSUBCOMMANDS;
  return S_OK;
}

STDMETHODIMP ConvertCommand::EnumSubCommands(IEnumExplorerCommand** result) {
  if (result == nullptr) return E_POINTER;
  *result = nullptr;
  try {
    std::vector<std::wstring> names = ReadPresetNames();
    // Cut before the "More..." entry is added, so that entry is never the one dropped: 20 saved
    // presets give 16 names plus "More...", 17 commands.
    if (names.size() > kMostPresetsListed) names.resize(kMostPresetsListed);
    names.emplace_back();  // "More..."
    CommandEnumerator::Commands commands;
    for (std::wstring& name : names) {
      Microsoft::WRL::ComPtr<IExplorerCommand> command;
      const HRESULT made = CreateAs<PresetCommand>(IID_PPV_ARGS(&command), std::move(name));
      // Leaving early releases the commands built so far, since the vector's ComPtrs hold them.
      if (FAILED(made)) return made;
      commands.push_back(std::move(command));
    }
    return CommandEnumerator::Create(commands, result);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// An empty name marks "More..."; ReadPresetNames drops empty names, so no preset can be mistaken
// for it. The base class is initialised first and copies the title from the parameter before the
// member moves from it.
PresetCommand::PresetCommand(std::wstring presetName)
    : ExplorerCommand(presetName.empty() ? kMoreTitle : presetName), presetName(std::move(presetName)) {}

STDMETHODIMP PresetCommand::Invoke(IShellItemArray* items, IBindCtx*) {
  return OnPaths(items, [this](const std::vector<std::wstring>& paths) {
    return presetName.empty() ? StartQuenvar(paths.front()) : StartPresetConversion(presetName, paths);
  });
}

OpenCommand::OpenCommand() : ExplorerCommand(kOpenTitle) {}

HRESULT OpenCommand::Create(IUnknown* outer, REFIID interfaceId, void** result) {
  if (result != nullptr) *result = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  return CreateAs<OpenCommand>(interfaceId, result);
}

STDMETHODIMP OpenCommand::GetState(IShellItemArray* items, BOOL, EXPCMDSTATE* state) {
  if (state == nullptr) return E_POINTER;
  DWORD count = 0;
  // A missing array or a failed count hides the command, just as zero or several items do.
  const bool one = items != nullptr && SUCCEEDED(items->GetCount(&count)) && count == 1;
  *state = one ? ECS_ENABLED : ECS_HIDDEN;
  return S_OK;
}

STDMETHODIMP OpenCommand::Invoke(IShellItemArray* items, IBindCtx*) {
  return OnPaths(items, [](const std::vector<std::wstring>& paths) {
    // Counted again here, because Invoke does not rely on an earlier GetState call.
    return paths.size() == 1 ? StartQuenvar(paths.front()) : E_INVALIDARG;
  });
}

}  // namespace dovrelle
