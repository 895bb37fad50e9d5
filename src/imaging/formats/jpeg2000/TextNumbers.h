#pragma once
// Whitespace-separated decimal numbers, as in the text headers of PGX and PNM files.
#include <cstdint>

#include "imaging/formats/common/ByteReader.h"

namespace codecs {

inline bool IsTextSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Skips whitespace and, where allowed, '#' comments up to the end of their line.
inline void SkipTextSpace(ByteReader& in, bool comments) {
  while (!in.AtEnd()) {
    const uint8_t c = in.Peek();
    if (IsTextSpace(c)) {
      in.U8();
    } else if (comments && c == '#') {
      while (!in.AtEnd() && in.Peek() != '\n' && in.Peek() != '\r') in.U8();
    } else {
      return;
    }
  }
}

// Reads a number after any whitespace; false without digits or above `maximum`.
inline bool ReadTextNumber(ByteReader& in, bool comments, uint32_t maximum, uint32_t& value) {
  SkipTextSpace(in, comments);
  value = 0;
  if (in.AtEnd() || in.Peek() < '0' || in.Peek() > '9') return false;
  while (!in.AtEnd() && in.Peek() >= '0' && in.Peek() <= '9') {
    const uint64_t next = uint64_t{value} * 10 + (in.U8() - '0');
    if (next > maximum) return false;
    value = static_cast<uint32_t>(next);
  }
  return true;
}

}  // namespace codecs
