#pragma once
// What a camera raw's own structure tells before LibRaw reads it (the signature and the
// size probe are declared with the other formats', in Codecs.h and SizeProbes.h).
#include <cstdint>
#include <span>

namespace codecs {

// False when a TIFF-like raw's directories, or the strips and tiles they list, run past
// the end of the file: LibRaw decodes what it finds and leaves the rest black. True for
// files of other structures, whose data LibRaw checks as it reads.
bool RawLayoutWithinFile(std::span<const uint8_t> file);

}  // namespace codecs
