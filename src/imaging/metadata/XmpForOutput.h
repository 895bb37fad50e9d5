#pragma once
// The XMP packet a written file carries: the source's packet with the properties that
// described the source picture made to describe the written one, and, when the location
// is not kept, without the properties that say where the picture was taken. Properties
// are found by namespace, whatever prefix the packet gives it, and those of the place by
// their names in any namespace, in both forms XMP allows: attributes of rdf:Description
// and elements.
#include <optional>
#include <string>
#include <string_view>

#include "imaging/metadata/ExifForOutput.h"

namespace imaging {

// No value when the packet is not well-formed markup (tags unterminated or unbalanced):
// such a packet is not carried, since what it holds cannot be told.
std::optional<std::string> XmpForOutput(std::string_view packet, const WrittenPicture& picture, bool keepLocation);

// True when XmpForOutput can read the packet.
bool XmpReadable(std::string_view packet);

}  // namespace imaging
