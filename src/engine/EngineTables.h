#pragma once
// The process's one format table, resize strategy table and colour depth table. Built
// on first use (the program asks for them at start-up, before its main window exists),
// never changed afterwards, and read by both threads.
#include <cstdint>

#include "engine/ColourDepthTable.h"
#include "engine/FormatTable.h"
#include "engine/Resizers.h"

struct EngineTables {
  FormatTable formats;
  ResizerTable resizers;
  ColourDepthTable colourDepths;
};

const EngineTables& GetEngineTables();

// The entry at `index`, or the first entry for a position outside the table: the one
// the window's lists show for such a stored value.
template <class Table>
auto EntryOrFirst(const Table& table, int32_t index) {
  const auto* entry = table.At(index);
  return entry ? entry : table.At(0);
}
