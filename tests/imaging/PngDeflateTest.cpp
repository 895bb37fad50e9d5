// The PNG writer's deflate step: the coding it keeps, the stream it leaves in the file,
// and the literal-only coding.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/png/LiteralDeflate.h"
#include "imaging/formats/png/PngDeflate.h"

namespace {

using codecs::OutputBytes;
using codecs::PngRowCoding;

uint32_t Big32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// The IDAT chunks' data joined, and how many chunks held it.
struct ImageData {
  OutputBytes stream;
  size_t chunks = 0;
};

ImageData IdatOf(const OutputBytes& file) {
  ImageData data;
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = Big32(&file[at]);
    if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) {
      data.stream.insert(data.stream.end(), file.begin() + at + 8, file.begin() + at + 8 + length);
      ++data.chunks;
    }
    at += 12 + size_t{length};
  }
  return data;
}

// The filtered rows a zlib stream holds; empty unless it inflates, checksum included,
// to exactly `size` bytes.
OutputBytes Inflate(const OutputBytes& stream, size_t size) {
  OutputBytes rows(size + 1);
  uLongf length = static_cast<uLongf>(rows.size());
  if (uncompress(rows.data(), &length, stream.data(), static_cast<uLong>(stream.size())) != Z_OK || length != size) {
    return {};
  }
  rows.resize(length);
  return rows;
}

// Filtered rows of the file: the filter byte and the samples of each row.
size_t FilteredSize(const OutputBytes& file) {
  const uint32_t width = Big32(&file[16]);
  const uint32_t height = Big32(&file[20]);
  const uint32_t channels[] = {1, 0, 3, 1, 2, 0, 4};
  const size_t bits = size_t{width} * file[24] * channels[file[25]];
  return ((bits + 7) / 8 + 1) * height;
}

class CountingSink final : public codecs::DeflateSink {
 public:
  std::span<uint8_t> Room(size_t used) override {
    size += used;
    return scratch;
  }
  void End(size_t used) override { size += used; }
  uint8_t scratch[4096];
  size_t size = 0;
};

size_t DeflatedSize(PngRowCoding coding, const OutputBytes& rows) {
  CountingSink sink;
  EXPECT_TRUE(codecs::DeflatePngRowsWith(coding, rows, sink));
  return sink.size;
}

uint32_t Next(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// A camera-like photo: soft ramps with grain of their own in every channel, which makes
// repeats rare and short.
CxImage Photo(uint32_t width, uint32_t height) {
  CxImage picture;
  EXPECT_TRUE(picture.Create(width, height, 24));
  uint32_t state = 7;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = picture.GetBits(y);
    for (uint32_t i = 0; i < width * 3; ++i) {
      const uint32_t ramp = (i / 3 + y) * 200 / (width + height) + 20;
      row[i] = static_cast<uint8_t>(ramp + Next(state) % 24);
    }
  }
  return picture;
}

// A screenshot-like drawing: lines of "words" built from a few glyphs on a flat page,
// so the same runs of pixels recur far apart.
CxImage Drawing(uint32_t width, uint32_t height) {
  CxImage picture;
  EXPECT_TRUE(picture.Create(width, height, 24));
  uint32_t state = 3;
  uint8_t glyphs[8][6 * 9];
  for (auto& glyph : glyphs) {
    for (uint8_t& cell : glyph) cell = Next(state) % 3 == 0 ? 40 : 250;
  }
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = picture.GetBits(y);
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t line = y / 12;
      const uint32_t letter = (x / 6 * 7 + line * 3) % 11;  // 8 glyphs, 3 kinds of space
      const uint8_t value = letter < 8 && y % 12 < 9 ? glyphs[letter][(y % 12) * 6 + x % 6] : 250;
      row[3 * x] = row[3 * x + 1] = value;
      row[3 * x + 2] = static_cast<uint8_t>(value == 250 ? 250 : 90);
    }
  }
  return picture;
}

// Whichever coding deflates the rows smaller is the one the file holds: Huffman-only for
// photos, matches for drawings, whether the choice is made on the whole rows (small
// pictures) or on sample bands (large ones, bands of whole rows or parts of long rows).
TEST(PngDeflate, TheSmallerCodingIsKept) {
  struct Case {
    const char* name;
    CxImage picture;
    PngRowCoding best;
  };
  const Case cases[] = {
      {"small photo", Photo(120, 90), PngRowCoding::kHuffmanOnly},
      {"large photo", Photo(640, 400), PngRowCoding::kHuffmanOnly},
      {"small drawing", Drawing(120, 90), PngRowCoding::kMatching},
      {"large drawing", Drawing(640, 400), PngRowCoding::kMatching},
      {"photo of a few long rows", Photo(100000, 4), PngRowCoding::kHuffmanOnly},
      {"drawing of a few long rows", Drawing(100000, 4), PngRowCoding::kMatching},
  };
  for (const Case& c : cases) {
    const OutputBytes file = codectest::Encode(codecs::EncodePng, c.picture);
    const OutputBytes stream = IdatOf(file).stream;
    const OutputBytes rows = Inflate(stream, FilteredSize(file));
    ASSERT_FALSE(rows.empty()) << c.name;
    const size_t huffman = DeflatedSize(PngRowCoding::kHuffmanOnly, rows);
    const size_t matching = DeflatedSize(PngRowCoding::kMatching, rows);
    EXPECT_EQ(huffman < matching ? PngRowCoding::kHuffmanOnly : PngRowCoding::kMatching, c.best) << c.name;
    EXPECT_EQ(stream.size(), std::min(huffman, matching)) << c.name;
    EXPECT_EQ(codectest::MaxColourDifference(codectest::Decode(codecs::DecodePng, file), c.picture), 0) << c.name;
  }
}

// Every stream the writer leaves inflates, checksum included, to exactly the filtered
// rows, whatever the size, depth and content; a stream larger than one chunk is spread
// over several, each with its own valid CRC (libpng checks them when decoding).
TEST(PngDeflate, EveryStreamInflatesToTheRows) {
  const std::vector<RgbQuad> palette(16, RgbQuad{10, 20, 30, 0});
  struct Case {
    const char* name;
    CxImage picture;
    size_t minimumChunks;
  };
  const Case cases[] = {
      {"one pixel", codectest::Noise24(1, 1), 1},
      {"one grey row", codectest::Grey8(301, 1), 1},
      {"one column", codectest::Gradient24(1, 300), 1},
      {"1-bit", codectest::PalettePicture(33, 17, 1, palette, 2), 1},
      {"4-bit", codectest::PalettePicture(1031, 777, 4, palette, 16), 1},
      {"noise over chunks", codectest::Noise24(800, 600), 2},
      {"photo", Photo(1000, 700), 1},
      {"drawing", Drawing(1000, 700), 1},
  };
  for (const Case& c : cases) {
    const OutputBytes file = codectest::Encode(codecs::EncodePng, c.picture);
    const ImageData data = IdatOf(file);
    EXPECT_FALSE(Inflate(data.stream, FilteredSize(file)).empty()) << c.name;
    EXPECT_GE(data.chunks, c.minimumChunks) << c.name;
    EXPECT_EQ(codectest::MaxColourDifference(codectest::Decode(codecs::DecodePng, file), c.picture), 0) << c.name;
  }
}

// Keeps a stream, taking it in rooms of a fixed size.
class CollectingSink final : public codecs::DeflateSink {
 public:
  explicit CollectingSink(size_t roomBytes) : room(roomBytes) {}
  std::span<uint8_t> Room(size_t used) override {
    bytes.insert(bytes.end(), room.begin(), room.begin() + used);
    return room;
  }
  void End(size_t used) override { bytes.insert(bytes.end(), room.begin(), room.begin() + used); }
  OutputBytes room;
  OutputBytes bytes;
};

OutputBytes Repeated(const std::vector<std::pair<uint8_t, size_t>>& runs) {
  OutputBytes bytes;
  for (const auto& [value, count] : runs) bytes.insert(bytes.end(), count, value);
  return bytes;
}

// Counts that grow like Fibonacci numbers give Huffman codes far longer than deflate's
// 15 bits, so the lengths must be cut and the code made complete again.
OutputBytes Skewed() {
  std::vector<std::pair<uint8_t, size_t>> runs;
  size_t previous = 1;
  size_t count = 1;
  for (uint8_t value = 0; value < 22; ++value) {
    runs.emplace_back(value, count);
    count += previous;
    previous = count - previous;
  }
  return Repeated(runs);
}

OutputBytes Random(size_t size) {
  OutputBytes bytes(size);
  uint32_t state = 1;
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(Next(state));
  return bytes;
}

// Literal-only streams inflate, checksum included, to their input, whatever its size,
// its spread of byte values and the rooms the sink hands out.
TEST(LiteralDeflate, StreamsInflateToTheirInput) {
  struct Case {
    const char* name;
    OutputBytes input;
    size_t roomBytes;
  };
  const Case cases[] = {
      {"empty", {}, 4096},
      {"one byte", {42}, 4096},
      {"one value over several blocks", Repeated({{7, 700000}}), 4096},
      {"two values", Repeated({{0, 1000}, {255, 3}}), 4096},
      {"every value alike", Random(300000), 4096},
      {"lengths beyond 15 bits", Skewed(), 4096},
      {"rooms of 7 bytes", Random(20000), 7},
      {"rooms of 1 byte", Skewed(), 1},
  };
  for (const Case& c : cases) {
    CollectingSink sink(c.roomBytes);
    codecs::DeflateLiterals(c.input, sink);
    EXPECT_EQ(Inflate(sink.bytes, c.input.size()), c.input) << c.name;
  }
}

// Input given in pieces, cut anywhere (at a block's end too), makes the same stream as
// the same input given at once.
TEST(LiteralDeflate, PiecesMakeTheSameStream) {
  const OutputBytes input = Random(3 * (1 << 18) + 1000);
  CollectingSink whole(1 << 16);
  codecs::DeflateLiterals(input, whole);
  for (const size_t piece : {size_t{1} << 18, size_t{1000}, size_t{77777}}) {
    CollectingSink pieces(1 << 16);
    codecs::LiteralDeflater deflater(pieces);
    for (size_t at = 0; at < input.size(); at += piece) {
      deflater.Write(std::span<const uint8_t>(input).subspan(at, std::min(piece, input.size() - at)));
    }
    deflater.Finish();
    EXPECT_EQ(pieces.bytes, whole.bytes) << piece;
  }
}

// On a photo's filtered rows the literal coding beats zlib's own Huffman-only coding,
// whose small blocks send a code table every 32768 bytes.
TEST(LiteralDeflate, SmallerThanZlibsHuffmanOnlyOnAPhoto) {
  const OutputBytes file = codectest::Encode(codecs::EncodePng, Photo(1200, 800));
  const OutputBytes rows = Inflate(IdatOf(file).stream, FilteredSize(file));
  ASSERT_FALSE(rows.empty());
  z_stream zlib{};
  ASSERT_EQ(deflateInit2(&zlib, 9, Z_DEFLATED, 15, 9, Z_HUFFMAN_ONLY), Z_OK);
  OutputBytes zlibStream(deflateBound(&zlib, static_cast<uLong>(rows.size())));
  zlib.next_in = const_cast<Bytef*>(rows.data());
  zlib.avail_in = static_cast<uInt>(rows.size());
  zlib.next_out = zlibStream.data();
  zlib.avail_out = static_cast<uInt>(zlibStream.size());
  ASSERT_EQ(deflate(&zlib, Z_FINISH), Z_STREAM_END);
  const size_t zlibSize = zlib.total_out;
  deflateEnd(&zlib);
  CollectingSink sink(1 << 16);
  codecs::DeflateLiterals(rows, sink);
  EXPECT_LT(sink.bytes.size(), zlibSize);
}

}  // namespace
