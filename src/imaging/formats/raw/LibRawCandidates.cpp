// What LibRaw's identify looks at before it knows a file, in its order: the first 64
// bytes (it refuses a shorter file), against the heads of the formats it parses; then,
// for a file no head named, the file's size against the sizes of the headerless raws of
// early cameras it knows; then a SMaL file's statement of its own size; then a JPEG's
// segments, behind which some cameras keep their raw data. Nothing else makes it take a
// file for a raw, so a file that matches none of these is never one.
#include "imaging/formats/raw/LibRawCandidates.h"

#include <libraw_version.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "imaging/picture/ByteOrder.h"

// The heads and sizes below are those of LibRaw 0.20.2 (src/metadata/identify.cpp): they
// must follow its identify, and be checked against it again for another version.
static_assert(LIBRAW_VERSION == LIBRAW_MAKE_VERSION(0, 20, 2), "LibRawCandidates.cpp follows LibRaw 0.20.2");

namespace codecs {
namespace {

using namespace std::string_view_literals;

constexpr size_t kHeadLength = 64;

struct Head {
  size_t offset;
  std::string_view bytes;
};

// TIFF-like files and the raws built on them ("II", "MM"), JPEG, Kyocera (its name
// backwards), Logitech and the Apple QuickTake (names ended by a zero), Fujifilm, RIFF,
// Nokia (two kinds), ARRI, Canon's RMF, RED, Rollei, Sinar, Minolta, Sigma, Phantom's
// Cine, the Raspberry Pi's Broadcom files (in builds that read them) and Canon's CR3.
// QuickTime movies ("ftypqt" at 4) LibRaw reads for their metadata and takes for no raw.
constexpr Head kHeads[] = {
    {0, "II"sv},        {0, "MM"sv},        {0, "\xFF\xD8"sv}, {25, "ARECOYK"sv},  {0, "PXN\0"sv},
    {0, "qktk\0"sv},    {0, "qktn\0"sv},    {0, "FUJIFILM"sv}, {0, "RIFF"sv},      {0, "\0\x01\0\x01\0@"sv},
    {0, "NOKIARAW"sv},  {0, "ARRI"sv},      {0, "XPDS"sv},     {4, "RED1"sv},      {0, "DSC-Image"sv},
    {0, "PWAD"sv},      {0, "\0MRM"sv},     {0, "FOVb"sv},     {0, "CI"sv},        {0, "BRCM"sv},
    {4, "ftypcrx "sv},
};

// Phase One's backs, and files that put a TIFF behind a header of their own, are known
// by four of the same order mark anywhere in the first 32 bytes.
constexpr size_t kOrderMarkSpan = 32;

// The file sizes of LibRaw's table of headerless raws (sensor dumps of early compact
// cameras and industrial ones, each known by its size alone), in ascending order.
constexpr uint32_t kHeaderlessSizes[] = {
    62464,    124928,   307200,   311696,   460800,   614400,   786432,   787456,   1138688,  1409024,  1447680,
    1540857,  1581060,  1652736,  1920000,  1976352,  2247168,  2465792,  2658304,  2818048,  2842624,  2868726,
    2937856,  2940928,  2969600,  3170304,  3178560,  3217760,  3370752,  3763584,  3840000,  3884928,  4147200,
    4151666,  4159302,  4162462,  4771840,  4775936,  4841984,  4948608,  5067304,  5067316,  5107712,  5298000,
    5364240,  5382640,  5664912,  5865472,  5869568,  5939200,  6054400,  6114240,  6163328,  6166488,  6218368,
    6291456,  6299648,  6553440,  6573120,  6653280,  6721536,  6746112,  7426656,  7438336,  7530816,  7542528,
    7562048,  7684000,  7710960,  7753344,  7816704,  8998912,  9116448,  9219600,  9243240,  9313536,  9631728,
    9830400,  10134608, 10134620, 10186752, 10223360, 10341600, 10383120, 10702848, 10782464, 10788864, 10834368,
    10843712, 10979200, 12241200, 12272756, 12310144, 12489984, 12582980, 12945240, 13248000, 15151104, 15360000,
    15467760, 15499264, 15534576, 15636240, 15967488, 15980544, 16098048, 16157136, 16215552, 16224256, 16424960,
    17326080, 17522688, 18000000, 18016000, 18653760, 18702336, 18763488, 19131120, 19906560, 19976192, 20137344,
    20389888, 20487168, 20500480, 21233664, 21936096, 23887872, 24000000, 24192768, 24724224, 26023936, 26257920,
    26357760, 28829184, 30858240, 31850496, 32257024, 33292868, 41312256, 42923008, 44390468,
};
static_assert(std::is_sorted(std::begin(kHeaderlessSizes), std::end(kHeaderlessSizes)));

// `start` holds the file's first kHeadLength bytes.
bool HasHead(const std::vector<uint8_t>& start) {
  const std::string_view text(reinterpret_cast<const char*>(start.data()), start.size());
  const auto named = [&text](const Head& head) { return text.substr(head.offset, head.bytes.size()) == head.bytes; };
  if (std::any_of(std::begin(kHeads), std::end(kHeads), named)) return true;
  const std::string_view span = text.substr(0, kOrderMarkSpan);
  return span.find("IIII"sv) != std::string_view::npos || span.find("MMMM"sv) != std::string_view::npos;
}

}  // namespace

bool LibRawMayIdentify(const FileHead& head) {
  std::vector<uint8_t> start;
  if (!head.Read(0, kHeadLength, start)) return false;
  if (HasHead(start)) return true;
  // LibRaw holds the size in an int and compares its low 32 bits.
  const auto size = static_cast<uint32_t>(head.FileSize());
  if (std::binary_search(std::begin(kHeaderlessSizes), std::end(kHeaderlessSizes), size)) return true;
  // A SMaL file states its size after its version byte, five bytes further on in version 6.
  return imaging::LoadLe32(start.data() + (start[2] == 6 ? 8 : 3)) == size;
}

}  // namespace codecs
