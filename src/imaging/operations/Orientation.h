#pragma once
// Turning a picture upright from the orientation its file recorded (EXIF orientation,
// TIFF tag 274): the stored picture is mirrored, turned, or both; and turning it further
// by quarter turns when the user asks.
#include <cstdint>

#include "imaging/picture/CxImage.h"

namespace imaging {

// The eight orientations, named by how the stored picture must change to stand upright:
// 1 as stored, 2 mirror left-right, 3 turn 180 degrees, 4 flip top-bottom, 5 transpose
// (mirror along the top-left to bottom-right diagonal), 6 turn 90 degrees clockwise,
// 7 transverse (mirror along the other diagonal), 8 turn 90 degrees anticlockwise (270
// clockwise). Palette, alpha plane and every other field go along; for 5 to 8 width and
// height, the file's size a reduced decode recorded, and the horizontal and vertical
// resolution change places. Values outside 2 to 8 leave the picture as it is. False,
// with the picture unchanged, when there is no memory for the turned picture.
bool TurnUpright(CxImage& picture, uint8_t orientation);

// Turns an upright picture clockwise by 90, 180 or 270 degrees; any other angle leaves it
// as it is. False, with the picture unchanged, when there is no memory.
bool RotateClockwise(CxImage& picture, int32_t degrees);

}  // namespace imaging
