/*
 * Packs the window placement into its 44 stored bytes, unpacks it again and supplies a default. A
 * read fills in the default first and then lays the stored bytes over it, so the caller has a
 * complete record whether or not anything was stored. The field order in ToBytes and OverwriteFrom
 * is the stored format and has to stay the same in both.
 */
#include "settings/WindowPlacement.h"

#include <cstring>
#include <vector>

#include "platform/WorkArea.h"
#include "settings/RegistryKey.h"

namespace {
// Eleven fields of four bytes.
constexpr size_t kRecordSize = 44;
}

std::array<uint8_t, 44> WindowPlacementRecord::ToBytes() const {
  const uint32_t fields[11] = {length,
                               flags,
                               showCommand,
                               static_cast<uint32_t>(minX),
                               static_cast<uint32_t>(minY),
                               static_cast<uint32_t>(maxX),
                               static_cast<uint32_t>(maxY),
                               static_cast<uint32_t>(left),
                               static_cast<uint32_t>(top),
                               static_cast<uint32_t>(right),
                               static_cast<uint32_t>(bottom)};
  std::array<uint8_t, 44> bytes{};
  for (size_t i = 0; i < 11; ++i) {
    // Field i starts at byte 4 * i, low byte first: showCommand 3 puts 03 00 00 00 at bytes 8 to
    // 11.
    for (size_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(fields[i] >> (8 * b));
  }
  return bytes;
}

void WindowPlacementRecord::OverwriteFrom(const uint8_t* source, size_t count) {
  // Starting from the present bytes lets a short source keep the rest: ten bytes replace length,
  // flags and the lower half of showCommand.
  std::array<uint8_t, 44> bytes = ToBytes();
  std::memcpy(bytes.data(), source, count < kRecordSize ? count : kRecordSize);
  uint32_t fields[11];
  for (size_t i = 0; i < 11; ++i) {
    fields[i] = bytes[4 * i] | (bytes[4 * i + 1] << 8) | (bytes[4 * i + 2] << 16) |
                (static_cast<uint32_t>(bytes[4 * i + 3]) << 24);
  }
  length = fields[0];
  flags = fields[1];
  showCommand = fields[2];
  minX = static_cast<int32_t>(fields[3]);
  minY = static_cast<int32_t>(fields[4]);
  maxX = static_cast<int32_t>(fields[5]);
  maxY = static_cast<int32_t>(fields[6]);
  left = static_cast<int32_t>(fields[7]);
  top = static_cast<int32_t>(fields[8]);
  right = static_cast<int32_t>(fields[9]);
  bottom = static_cast<int32_t>(fields[10]);
}

WindowPlacementRecord DefaultPlacement(int margin) {
  const platform::ScreenRect area = platform::DesktopWorkArea();
  WindowPlacementRecord placement;
  // A work area of 1920x1080 with a margin of 100 gives 100, 100, 1820, 980.
  placement.left = area.left + margin;
  placement.top = area.top + margin;
  placement.right = area.right - margin;
  placement.bottom = area.bottom - margin;
  return placement;
}

bool ReadStoredPlacement(const std::wstring& subPath, WindowPlacementRecord& placement, int margin) {
  placement = DefaultPlacement(margin);
  std::vector<uint8_t> data;
  // The record size is passed as the limit, so a longer value is refused while a shorter one is
  // accepted.
  if (!RegistryKey(subPath).ReadBinary(kPlacementValueName, kRecordSize, data)) return false;
  placement.OverwriteFrom(data.data(), data.size());
  return true;
}

void WriteStoredPlacement(const std::wstring& subPath, const WindowPlacementRecord& placement) {
  const std::array<uint8_t, 44> bytes = placement.ToBytes();
  RegistryKey(subPath).WriteBinary(kPlacementValueName, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}
