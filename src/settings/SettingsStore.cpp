/*
 * Keeps the settings in three maps behind one mutex and moves them to and from the registry. The
 * accessors lock for a single lookup or assignment. Loading and saving first copy the whole store,
 * which takes the lock briefly, and then work on the copy. The maps' present keys decide which
 * registry values are touched, so defaults have to be in place before a load.
 */
#include "settings/SettingsStore.h"

#include "settings/RegistryKey.h"

SettingsStore::SettingsStore(const SettingsStore& other) {
  // Only the source needs locking: no other thread can know the object being built.
  std::lock_guard guard(other.lock_);
  strings_ = other.strings_;
  integers_ = other.integers_;
  flags_ = other.flags_;
}

SettingsStore& SettingsStore::operator=(const SettingsStore& other) {
  // Without this, the line below would lock the same mutex twice.
  if (this == &other) return *this;
  // Both mutexes are taken with deadlock avoidance, so two threads may assign two stores to each
  // other at once.
  std::scoped_lock guard(lock_, other.lock_);
  strings_ = other.strings_;
  integers_ = other.integers_;
  flags_ = other.flags_;
  return *this;
}

std::wstring SettingsStore::Strings(const std::wstring& key) {
  std::lock_guard guard(lock_);
  // The lookup may insert, so even reading changes the map; a key added this way takes part in
  // later loads and saves.
  return strings_[key];
}

int32_t SettingsStore::Integers(const std::wstring& key) {
  std::lock_guard guard(lock_);
  return integers_[key];
}

bool SettingsStore::Flags(const std::wstring& key) {
  std::lock_guard guard(lock_);
  return flags_[key];
}

void SettingsStore::SetString(const std::wstring& key, const std::wstring& value) {
  std::lock_guard guard(lock_);
  strings_[key] = value;
}

void SettingsStore::SetInteger(const std::wstring& key, int32_t value) {
  std::lock_guard guard(lock_);
  integers_[key] = value;
}

void SettingsStore::SetFlag(const std::wstring& key, bool value) {
  std::lock_guard guard(lock_);
  flags_[key] = value;
}

void SettingsStore::LoadFromRegistry(const std::wstring& subPath) {
  const RegistryKey key(subPath);
  // Registry reads happen outside the lock on a snapshot, so the worker is never held
  // up by file or registry access; the results replace the values in one step.
  SettingsStore loaded(*this);
  for (auto& [name, value] : loaded.strings_) value = key.ReadString(name, value);
  for (auto& [name, value] : loaded.integers_) {
    // The casts keep the bits, so -1 is stored as 0xFFFFFFFF and comes back as -1.
    value = static_cast<int32_t>(key.ReadDword(name, static_cast<uint32_t>(value)));
  }
  for (auto& [name, value] : loaded.flags_) value = key.ReadDword(name, value ? 1 : 0) != 0;
  // Taken only now: the copy above locks the same non-recursive mutex. Assigning by name leaves
  // keys added meanwhile in place.
  std::lock_guard guard(lock_);
  for (const auto& [name, value] : loaded.strings_) strings_[name] = value;
  for (const auto& [name, value] : loaded.integers_) integers_[name] = value;
  for (const auto& [name, value] : loaded.flags_) flags_[name] = value;
}

void SettingsStore::SaveToRegistry(const std::wstring& subPath) const {
  const RegistryKey key(subPath);
  const SettingsStore snapshot(*this);
  for (const auto& [name, value] : snapshot.strings_) key.WriteString(name, value);
  for (const auto& [name, value] : snapshot.integers_) key.WriteDword(name, static_cast<uint32_t>(value));
  for (const auto& [name, value] : snapshot.flags_) key.WriteDword(name, value ? 1 : 0);
}
