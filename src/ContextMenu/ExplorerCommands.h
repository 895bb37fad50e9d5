#pragma once
#include <windows.h>
#include <shobjidl.h>

#include <string>

#include "ContextMenu/ComObject.h"

// The commands of Windows 11's context menu, which lists only IExplorerCommand objects
// that a package manifest declares: "Convert with Quenvar" with one subcommand per saved
// preset and "More...", and "Open Quenvar Here". They start the program exactly as the
// classic menu's items do (ProgramStart.h); Explorer hands them the selection as a shell
// item array (for a folder's background, that folder).
namespace dovrelle {

// What every command of this library shares: its title and the program's icon, no tool
// tip, no canonical name, no subcommands, always enabled.
class ExplorerCommand : public ComObject<IExplorerCommand> {
 public:
  STDMETHODIMP GetTitle(IShellItemArray* items, LPWSTR* title) override;
  STDMETHODIMP GetIcon(IShellItemArray* items, LPWSTR* icon) override;
  STDMETHODIMP GetToolTip(IShellItemArray* items, LPWSTR* toolTip) override;
  STDMETHODIMP GetCanonicalName(GUID* name) override;
  STDMETHODIMP GetState(IShellItemArray* items, BOOL okToBeSlow, EXPCMDSTATE* state) override;
  STDMETHODIMP GetFlags(EXPCMDFLAGS* flags) override;
  STDMETHODIMP EnumSubCommands(IEnumExplorerCommand** commands) override;

 protected:
  explicit ExplorerCommand(std::wstring title) : title(std::move(title)) {}

 private:
  const std::wstring title;
};

// The top command "Convert with Quenvar": its subcommands are the presets saved when
// Explorer asks for them, sorted, at most kMostPresetsListed, then "More...".
class ConvertCommand final : public ExplorerCommand {
 public:
  static HRESULT Create(IUnknown* outer, REFIID interfaceId, void** result);

  STDMETHODIMP Invoke(IShellItemArray* items, IBindCtx* context) override;
  STDMETHODIMP GetFlags(EXPCMDFLAGS* flags) override;
  STDMETHODIMP EnumSubCommands(IEnumExplorerCommand** commands) override;

 private:
  friend class ComObject<IExplorerCommand>;
  ConvertCommand();
};

// One subcommand: converts the selection with its preset, or, for "More..." (no preset),
// opens the program's window on the first selected item.
class PresetCommand final : public ExplorerCommand {
 public:
  STDMETHODIMP Invoke(IShellItemArray* items, IBindCtx* context) override;

 private:
  friend class ComObject<IExplorerCommand>;
  friend class ConvertCommand;
  explicit PresetCommand(std::wstring presetName);

  const std::wstring presetName;  // empty for "More..."
};

// "Open Quenvar Here": shown for one selected item only, which the program opens on.
class OpenCommand final : public ExplorerCommand {
 public:
  static HRESULT Create(IUnknown* outer, REFIID interfaceId, void** result);

  STDMETHODIMP GetState(IShellItemArray* items, BOOL okToBeSlow, EXPCMDSTATE* state) override;
  STDMETHODIMP Invoke(IShellItemArray* items, IBindCtx* context) override;

 private:
  friend class ComObject<IExplorerCommand>;
  OpenCommand();
};

}  // namespace dovrelle
