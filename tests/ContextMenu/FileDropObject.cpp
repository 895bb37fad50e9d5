/*
 * Offers a fixed list of paths as CF_HDROP and counts what the receiver still holds. Each
 * successful GetData allocates a new block, remembers it in handedOut and names mediumOwner as its
 * releaser, so releasing a medium only lowers mediaOut. The blocks are freed in the destructor.
 * Release deletes nothing at zero, because the object's lifetime belongs to the code that declared
 * it.
 */
#include "FileDropObject.h"

#include <shlobj.h>

#include <cstring>

namespace {

// The file-drop block: a DROPFILES header, then the wide paths one after another, each
// terminated, and one more terminator after the last.
HGLOBAL MakeFileList(const std::vector<std::wstring>& files) {
  // Starts at 1 for the closing terminator: two paths of 8 and 10 characters need 1 + 9 + 11 = 21.
  size_t characters = 1;
  for (const std::wstring& file : files) characters += file.size() + 1;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + characters * sizeof(wchar_t));
  if (memory == nullptr) return nullptr;
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(header + 1);
  for (const std::wstring& file : files) {
    std::memcpy(text, file.c_str(), file.size() * sizeof(wchar_t));
    // The copy leaves out the terminator; the zeroed allocation already holds one in the character
    // skipped here.
    text += file.size() + 1;
  }
  GlobalUnlock(memory);
  return memory;
}

}  // namespace

FileDropObject::FileDropObject(std::vector<std::wstring> files, bool servesFileList)
    : files(std::move(files)), servesFileList(servesFileList) {}

FileDropObject::~FileDropObject() {
  for (HGLOBAL memory : handedOut) GlobalFree(memory);
}

STDMETHODIMP FileDropObject::QueryInterface(REFIID interfaceId, void** result) {
  if (IsEqualIID(interfaceId, IID_IUnknown) || IsEqualIID(interfaceId, IID_IDataObject)) {
    *result = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
  }
  *result = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) FileDropObject::AddRef() { return InterlockedIncrement(&references); }

STDMETHODIMP_(ULONG) FileDropObject::Release() { return InterlockedDecrement(&references); }

STDMETHODIMP FileDropObject::MediumOwner::QueryInterface(REFIID interfaceId, void** result) {
  if (IsEqualIID(interfaceId, IID_IUnknown)) {
    *result = this;
    AddRef();
    return S_OK;
  }
  *result = nullptr;
  return E_NOINTERFACE;
}

bool FileDropObject::Serves(const FORMATETC* format) const {
  // tymed is a mask of the media the caller accepts, so one bit is tested, while format and aspect
  // must match exactly.
  return servesFileList && format != nullptr && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) != 0 &&
         format->dwAspect == DVASPECT_CONTENT;
}

STDMETHODIMP FileDropObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (!Serves(format)) return DV_E_FORMATETC;
  HGLOBAL memory = MakeFileList(files);
  if (memory == nullptr) return E_OUTOFMEMORY;
  handedOut.push_back(memory);
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = memory;
  medium->pUnkForRelease = &mediumOwner;
  // The medium carries a counted reference, which ReleaseStgMedium gives back.
  mediumOwner.AddRef();
  return S_OK;
}

STDMETHODIMP FileDropObject::QueryGetData(FORMATETC* format) { return Serves(format) ? S_OK : DV_E_FORMATETC; }
