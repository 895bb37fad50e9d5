/*
 * Walks a list of commands from a position that Next and Skip advance and Reset returns to the
 * start. Create starts at zero, while Clone starts a second enumerator at the current position.
 */
#include "ContextMenu/CommandEnumerator.h"

#include <algorithm>
#include <new>

namespace dovrelle {

HRESULT CommandEnumerator::Create(const Commands& commands, IEnumExplorerCommand** result) {
  // CreateAs allocates without throwing, but copying the vector can still throw, and no exception
  // may leave a COM method.
  try {
    return CreateAs<CommandEnumerator>(IID_IEnumExplorerCommand, reinterpret_cast<void**>(result), commands, size_t{0});
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

STDMETHODIMP CommandEnumerator::Next(ULONG count, IExplorerCommand** result, ULONG* fetched) {
  if (result == nullptr || (count > 1 && fetched == nullptr)) return E_POINTER;
  ULONG handed = 0;
  for (; handed < count && next < commands.size(); ++handed, ++next) {
    result[handed] = commands[next].Get();
    result[handed]->AddRef();
  }
  if (fetched != nullptr) *fetched = handed;
  return handed == count ? S_OK : S_FALSE;
}

STDMETHODIMP CommandEnumerator::Skip(ULONG count) {
  // Stops at the end: with five commands and next at 3, Skip(4) moves by 2 and answers S_FALSE.
  const size_t skipped = std::min<size_t>(count, commands.size() - next);
  next += skipped;
  return skipped == count ? S_OK : S_FALSE;
}

STDMETHODIMP CommandEnumerator::Reset() {
  next = 0;
  return S_OK;
}

STDMETHODIMP CommandEnumerator::Clone(IEnumExplorerCommand** copy) {
  try {
    return CreateAs<CommandEnumerator>(IID_IEnumExplorerCommand, reinterpret_cast<void**>(copy), commands, next);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace dovrelle
