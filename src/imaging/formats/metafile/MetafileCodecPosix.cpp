// Without the Windows metafile player there is nothing to draw WMF and EMF files with.
#include "imaging/formats/Codecs.h"
#include "imaging/formats/common/DecodeLimits.h"

namespace codecs {

bool DecodeMetafile(FileBytes file, CxImage& image) {
  if (!IsMetafile(file)) return DecodeFailure(image, "Not a WMF or EMF file");
  return DecodeFailure(image, "WMF/EMF: metafiles can only be read on Windows");
}

}  // namespace codecs
