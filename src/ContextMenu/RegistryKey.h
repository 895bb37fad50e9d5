#pragma once
#include <windows.h>

#include <memory>
#include <type_traits>

namespace dovrelle {

struct RegistryKeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};

// An open registry key, closed when it goes out of scope.
using RegistryKey = std::unique_ptr<std::remove_pointer_t<HKEY>, RegistryKeyCloser>;

}  // namespace dovrelle
