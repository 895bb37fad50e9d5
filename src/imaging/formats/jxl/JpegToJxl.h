#pragma once
// JPEG files carried into JPEG XL without decoding them: libjxl recompresses the JPEG's
// DCT data losslessly and stores what it takes to give back the original file bit for
// bit (djxl rebuilds it), metadata included.
#include <string>

// Writes the JPEG XL file at `jxlPath` from the JPEG file at `jpegPath`, complete or not
// at all. False with a reason in `error` when the JPEG cannot be read or recompressed
// (libjxl takes no CMYK or arithmetic-coded JPEG, for one) or the file cannot be written.
bool RecompressJpegFileAsJxl(const std::wstring& jpegPath, const std::wstring& jxlPath, std::string& error);
