#pragma once
// What a HEIF or AVIF reader checks in the file's items before libheif decodes, where
// libheif itself would allocate blindly or stop the program:
// - the canvases of derived pictures: a grid of tiles ("grid") or an overlay ("iovl")
//   states its own output size in its item data, and libheif allocates the picture at
//   that size whatever the extent property (the size libheif reports) says. The primary
//   picture may be such an item, or be derived from one ("iden"), so every one counts;
// - the size of the frames AV1 pictures code;
// - what derived pictures refer to: libheif asserts that a referenced item is a picture.
#include <cstdint>
#include <vector>

#include "imaging/formats/common/PixelSize.h"
#include "imaging/formats/Codecs.h"

namespace codecs {

// The output sizes every grid and overlay item of the file states. false when the data
// of such an item cannot be found or read: libheif might still put it together, at a
// size nothing has checked. A file without items answers true and no sizes (libheif
// then reports what is wrong).
bool DerivedCanvasSizes(FileBytes file, std::vector<PixelSize>& sizes);

// The largest frame the data of the file's av01 items codes (LargestCodedAv1Frame, with
// the sequence headers of its av1C properties for items that carry none; 0 x 0 when
// there are none): dav1d allocates a frame at that size whatever the extent property
// says. Only the headers of each item's units are read, where they lie. false when the
// data of an av01 item cannot be found.
bool LargestAv1FrameOfItems(FileBytes file, PixelSize& largest);

// True when every item a derived picture is made from ("dimg" references) is a picture
// libheif can decode: a coded image ("hvc1", "av01") or another derived one.
bool DerivedPicturesReferToPictures(FileBytes file);

}  // namespace codecs
