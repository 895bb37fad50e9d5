#pragma once
// Little CMS transforms kept once built. Building one (reading the profile's curves,
// joining and optimising the pipeline) costs more than converting a small picture
// through it, and the pictures of a folder mostly carry the same profile: a transform is
// found again by the profile's bytes (a hash, then the bytes themselves), the pixel
// formats, the intent and the flags. The target profile is the builder's: each cache
// serves one kind of conversion. The most recently used transforms stay; threads may
// share the cache and convert through one transform at once (each call of Little CMS
// works on a copy of the transform's one-pixel cache, which it never writes back).
#include <lcms2.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "imaging/colour/LcmsObjects.h"

namespace imaging {

// What a transform converts: from the profile `profile` holds, from pixels of `input`
// into pixels of `output`.
struct TransformKey {
  std::span<const uint8_t> profile;
  cmsUInt32Number input = 0;
  cmsUInt32Number output = 0;
  cmsUInt32Number intent = 0;
  cmsUInt32Number flags = 0;
};

using SharedTransform = std::shared_ptr<void>;

class TransformCache {
 public:
  explicit TransformCache(size_t capacity) : capacity_(capacity) {}

  // The transform of `key`, built by `build` when the cache holds none; null when `build`
  // fails (a failure is not kept). A transform dropped from the cache lives on while a
  // caller still holds it.
  SharedTransform Find(const TransformKey& key, const std::function<LcmsTransform()>& build);

  // How many transforms this cache has built.
  uint64_t Built() const;

 private:
  struct Entry {
    size_t hash;
    std::vector<uint8_t> profile;
    cmsUInt32Number input, output, intent, flags;
    SharedTransform transform;
  };
  bool Matches(const Entry& entry, size_t hash, const TransformKey& key) const;

  const size_t capacity_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // the most recently used first
  uint64_t built_ = 0;
};

}  // namespace imaging
