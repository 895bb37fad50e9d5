#pragma once
// JPEG files carried into JPEG XL without decoding them: libjxl recompresses the JPEG's
// DCT data losslessly and stores what it takes to give back the JPEG stream bit for bit
// (djxl rebuilds it). The metadata choice applies to that stream, so what djxl gives back
// is the source less what the choice removed.
#include <string>

#include "imaging/formats/Codecs.h"
#include "imaging/formats/SaveOptions.h"

// The JPEG XL file for the JPEG `file`, whose header as Load sees it (LoadJpegHeader) is
// `header`, into `jxl`: under KeepAll from the file as it stands; otherwise from the file
// with the metadata that MetadataForOutput prepares for a JPEG of its stored rows in
// place of its own, and without the segments nothing reads (JpegWithMetadata). The colour profile stays under
// every choice, and the JPEG XL header shows the picture upright. False with a reason
// when the file's segments cannot be followed to its end or libjxl cannot take it (it
// takes no CMYK or arithmetic coding, for one).
bool JpegAsJxl(codecs::FileBytes file, const codecs::JpegHeader& header, MetadataPolicy policy,
               codecs::OutputBytes& jxl, std::string& error);
