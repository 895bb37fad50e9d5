#pragma once
// Fixed-size fields stored in a given byte order: the bitmap header, file headers, EXIF
// data. The caller has checked that the whole field lies inside its buffer.
#include <cstdint>

namespace imaging {

inline uint16_t LoadLe16(const uint8_t* field) { return static_cast<uint16_t>(field[0] | field[1] << 8); }

inline uint32_t LoadLe32(const uint8_t* field) {
  return uint32_t{field[0]} | uint32_t{field[1]} << 8 | uint32_t{field[2]} << 16 | uint32_t{field[3]} << 24;
}

inline uint16_t LoadBe16(const uint8_t* field) { return static_cast<uint16_t>(field[0] << 8 | field[1]); }

inline uint32_t LoadBe32(const uint8_t* field) {
  return uint32_t{field[0]} << 24 | uint32_t{field[1]} << 16 | uint32_t{field[2]} << 8 | uint32_t{field[3]};
}

inline void StoreLe16(uint8_t* field, uint16_t value) {
  field[0] = static_cast<uint8_t>(value);
  field[1] = static_cast<uint8_t>(value >> 8);
}

inline void StoreLe32(uint8_t* field, uint32_t value) {
  for (int i = 0; i < 4; ++i) field[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void StoreBe32(uint8_t* field, uint32_t value) {
  for (int i = 0; i < 4; ++i) field[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

}  // namespace imaging
