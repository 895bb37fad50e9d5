#pragma once
// What converting one file is expected to hold in memory at its peak, judged before the
// file is loaded, so that a run can keep the files under way within a memory budget.
#include <cstdint>
#include <span>
#include <string>

#include "engine/ConversionOptions.h"

// A quarter of the machine's physical memory; 0 (no budget) when it cannot be told.
uint64_t DefaultMemoryBudget();

// Bytes, from the picture size the file's header states (or, where its probe cannot
// tell, the largest picture its reader accepts from a file of its length), through the
// stages of the conversion:
// the file, the picture it decodes to and what the reader's library holds meanwhile;
// the picture and its resized copy; and the picture written in the chosen output
// format and what the writer's library holds meanwhile; for a JPEG that goes into JPEG
// XL as its DCT data, the file and what libjxl holds recompressing it. A file of no
// format needs its head alone; 0 for a file that cannot be opened.
uint64_t EstimateConversionMemory(const ConversionOptions& options, const std::wstring& sourcePath);

// The same for a file that a run writes in each of `outputs`: the sum of their peaks, as
// each output works on its own picture and they may be written at once.
uint64_t EstimateConversionMemory(std::span<const ConversionOptions> outputs, const std::wstring& sourcePath);
