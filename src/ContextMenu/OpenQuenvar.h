#pragma once
#include <windows.h>
#include <shlobj.h>

#include <string>

namespace dovrelle {

// The context-menu command "Open Quenvar Here...". Explorer creates one object per menu it
// builds, hands it the one file or folder the menu is about (Initialize), asks for the menu
// item, and on a click starts the Quenvar program with that path.
//
// The object may be aggregated: its IUnknown methods then go to the outer object, and only
// the inner IUnknown handed to the outer object counts this object's own references.
class OpenQuenvar final : public IShellExtInit, public IContextMenu {
 public:
  static HRESULT Create(IUnknown* outer, REFIID interfaceId, void** result);

  STDMETHODIMP QueryInterface(REFIID interfaceId, void** result) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* dataObject, HKEY programKey) override;

  STDMETHODIMP QueryContextMenu(HMENU menu, UINT index, UINT firstCommandId, UINT lastCommandId, UINT flags) override;
  STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO* invocation) override;
  STDMETHODIMP GetCommandString(UINT_PTR commandOffset, UINT kind, UINT* reserved, CHAR* buffer, UINT size) override;

 private:
  // The object's own IUnknown: it counts the references and hands out the interfaces.
  class OwnUnknown final : public IUnknown {
   public:
    explicit OwnUnknown(OpenQuenvar& owner) : owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID interfaceId, void** result) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

   private:
    OpenQuenvar& owner;
    volatile LONG references = 1;
  };

  explicit OpenQuenvar(IUnknown* outer);
  ~OpenQuenvar();
  OpenQuenvar(const OpenQuenvar&) = delete;
  OpenQuenvar& operator=(const OpenQuenvar&) = delete;

  OwnUnknown own;
  IUnknown* controlling;        // the outer object when aggregated, else `own`
  std::wstring path;            // the file or folder the menu is about
  HBITMAP menuBitmap;
};

}  // namespace dovrelle
