#pragma once
#include <windows.h>
#include <objbase.h>
#include <objidl.h>

#include <string>
#include <vector>

// The smallest data object Explorer could hand a context-menu handler: it serves a list of
// paths in the file-drop format (CF_HDROP in global memory), or refuses every format.
//
// It lives on the test's stack; the counts let a test see that the handler gave back every
// reference and every storage medium it got.
class FileDropObject final : public IDataObject {
 public:
  explicit FileDropObject(std::vector<std::wstring> files, bool servesFileList = true);
  ~FileDropObject();
  FileDropObject(const FileDropObject&) = delete;
  FileDropObject& operator=(const FileDropObject&) = delete;

  LONG ReferencesHeldByOthers() const { return references - 1; }
  LONG MediaNotReleased() const { return mediaOut; }

  STDMETHODIMP QueryInterface(REFIID interfaceId, void** result) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC* format) override;
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  // Stands in the media handed out as the object to release them: ReleaseStgMedium calls its
  // Release instead of freeing the memory, which this data object frees itself at the end.
  class MediumOwner final : public IUnknown {
   public:
    explicit MediumOwner(FileDropObject& owner) : owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID interfaceId, void** result) override;
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&owner.mediaOut); }
    STDMETHODIMP_(ULONG) Release() override { return InterlockedDecrement(&owner.mediaOut); }

   private:
    FileDropObject& owner;
  };

  bool Serves(const FORMATETC* format) const;

  std::vector<std::wstring> files;
  bool servesFileList;
  MediumOwner mediumOwner{*this};
  std::vector<HGLOBAL> handedOut;
  volatile LONG references = 1;
  volatile LONG mediaOut = 0;
};
