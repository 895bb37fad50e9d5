#pragma once
// Which files LibRaw could take for a raw, told without a LibRaw object: making one clears
// most of a megabyte, which every file that no other reader claims would otherwise pay.
#include "imaging/formats/FileHead.h"

namespace codecs {

// False for a file LibRaw is sure to turn down: one of a head it does not parse and of a
// size that no headerless raw it knows has. True for every other file, which LibRaw may
// still refuse.
bool LibRawMayIdentify(const FileHead& head);

}  // namespace codecs
