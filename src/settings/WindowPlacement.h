#pragma once
// The main window's placement as kept under MainFrameWindowPlacement: the 44-byte
// WINDOWPLACEMENT record, little-endian, every field 32 bits.
#include <array>
#include <cstdint>
#include <string>

struct WindowPlacementRecord {
  uint32_t length = 44;
  uint32_t flags = 0;
  uint32_t showCommand = 1;  // 1 normal, 2 minimised, 3 maximised, 6 minimise
  int32_t minX = 0, minY = 0;
  int32_t maxX = 0, maxY = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // normal rectangle, screen coordinates

  std::array<uint8_t, 44> ToBytes() const;
  // Overwrites the start of the record with up to 44 bytes.
  void OverwriteFrom(const uint8_t* bytes, size_t count);
};

inline const std::wstring kPlacementValueName = std::wstring(L"MainFrame") + L"WindowPlacement";

// The margin of the default placement at 96 DPI; the window scales it with its DPI.
constexpr int kDefaultPlacementMargin = 100;

// Normal show state, the desktop's work area less `margin` pixels on each side.
WindowPlacementRecord DefaultPlacement(int margin = kDefaultPlacementMargin);

// Starts from DefaultPlacement(margin) and overlays the stored value. False ("not read")
// when the key or value is missing or the value is longer than 44 bytes.
bool ReadStoredPlacement(const std::wstring& subPath, WindowPlacementRecord& placement,
                         int margin = kDefaultPlacementMargin);

// Writes the 44 bytes as REG_BINARY, creating the key if missing. Failures are silent.
void WriteStoredPlacement(const std::wstring& subPath, const WindowPlacementRecord& placement);

// A stored minimised placement must not make the program start minimised.
inline bool IsMinimisedShowCommand(uint32_t showCommand) { return showCommand == 2 || showCommand == 6; }
