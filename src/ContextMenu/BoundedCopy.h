#pragma once
#include <windows.h>
#include <strsafe.h>

namespace dovrelle {

// Copies `text` into the caller's buffer of `size` characters, always terminated inside it.
// A text that does not fit is cut (the last character becomes the terminator) and answers
// STRSAFE_E_INSUFFICIENT_BUFFER; an empty or missing buffer answers E_INVALIDARG.
template <typename Char>
HRESULT CopyBounded(const Char* text, Char* buffer, UINT size) {
  if (buffer == nullptr || size == 0) return E_INVALIDARG;
  UINT copied = 0;
  for (; copied + 1 < size && text[copied] != 0; ++copied) buffer[copied] = text[copied];
  buffer[copied] = 0;
  return text[copied] == 0 ? S_OK : STRSAFE_E_INSUFFICIENT_BUFFER;
}

}  // namespace dovrelle
