#pragma once
// Where a deflated stream goes, piece by piece.
#include <cstddef>
#include <cstdint>
#include <span>

namespace codecs {

class DeflateSink {
 public:
  // Room for the next bytes, after the first `used` bytes of the room handed out last
  // were filled (0 at the first call). Never empty; may throw std::bad_alloc.
  virtual std::span<uint8_t> Room(size_t used) = 0;
  // The stream ended after the first `used` bytes of the last room.
  virtual void End(size_t used) = 0;

 protected:
  ~DeflateSink() = default;
};

}  // namespace codecs
