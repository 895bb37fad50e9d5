#pragma once
// HEIF and AVIF files may state their colours by code numbers (an nclx colour box:
// primaries, transfer characteristics) instead of an ICC profile. Pictures read from them
// carry the matching ICC profile, so that their colours travel like any other profile.
#include <cstdint>
#include <vector>

namespace codecs {

// CIE xy chromaticities of the three primaries and the white point.
struct Chromaticities {
  double redX, redY;
  double greenX, greenY;
  double blueX, blueY;
  double whiteX, whiteY;
};

// Transfer characteristics as numbered by ITU-T H.273.
using TransferCode = uint16_t;

// An RGB display profile for pixels of these primaries and this transfer. The transfers
// of standard-range pictures (sRGB's, BT.709's, BT.601's, BT.2020's, unspecified) take
// sRGB's curve, as viewers show them; gamma 2.2, gamma 2.8 and linear take theirs. Empty
// for transfers of other kinds (PQ, HLG, logarithmic), which an sRGB picture cannot show
// as they are meant, and when the profile cannot be built.
std::vector<uint8_t> ProfileOfPrimaries(const Chromaticities& primaries, TransferCode transfer);

}  // namespace codecs
