/*
 * Looks transforms up in a list ordered by last use, guarded by one mutex. A miss releases the
 * lock to build, then takes it again and searches once more before inserting. Two threads may thus
 * build the same transform, but the list keeps one entry per key.
 */
#include "imaging/colour/TransformCache.h"

#include <algorithm>
#include <string_view>

namespace imaging {
namespace {

size_t HashOf(std::span<const uint8_t> bytes) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

bool TransformCache::Matches(const Entry& entry, size_t hash, const TransformKey& key) const {
  return entry.hash == hash && entry.input == key.input && entry.output == key.output && entry.intent == key.intent &&
         entry.flags == key.flags && std::ranges::equal(entry.profile, key.profile);
}

SharedTransform TransformCache::Find(const TransformKey& key, const std::function<LcmsTransform()>& build) {
  const size_t hash = HashOf(key.profile);
  const auto find = [&] {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return Matches(entry, hash, key); });
  };
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = find(); found != entries_.end()) {
      // Splicing relinks the node without copying it, so the iterator stays valid for the return.
      entries_.splice(entries_.begin(), entries_, found);
      return found->transform;
    }
  }
  // Built outside the lock, so that threads converting through other profiles do not wait.
  SharedTransform transform(build().release(), LcmsTransformDeleter{});
  if (transform == nullptr) return transform;
  const std::lock_guard lock(mutex_);
  // Counts a build even when another thread's entry is used instead.
  ++built_;
  // Another thread may have built the same transform meanwhile: the one kept is used.
  if (const auto found = find(); found != entries_.end()) {
    entries_.splice(entries_.begin(), entries_, found);
    return found->transform;
  }
  // The entry copies the profile's bytes, as the key only views the caller's.
  entries_.push_front({hash, {key.profile.begin(), key.profile.end()}, key.input, key.output, key.intent, key.flags,
                       transform});
  // At capacity 0 this drops the entry just added, yet the caller still gets its transform.
  if (entries_.size() > capacity_) entries_.pop_back();
  return transform;
}

uint64_t TransformCache::Built() const {
  const std::lock_guard lock(mutex_);
  return built_;
}

}  // namespace imaging
