#pragma once
// Colour profiles for the tests that convert pictures through them.
#include <cstdint>
#include <vector>

namespace testprofiles {

using Profile = std::vector<uint8_t>;

Profile Srgb();  // Little CMS's own sRGB profile
// Grey data in linear light: level 128 is half the light, which sRGB encodes as 188.
Profile LinearGrey();
// sRGB's primaries in linear light: equal numbers are greys, level 128 again half the light.
Profile LinearRgb();
// An ICC v2 display profile with Adobe RGB primaries (tests/data/imaging/profile).
Profile AdobeLike();

}  // namespace testprofiles
