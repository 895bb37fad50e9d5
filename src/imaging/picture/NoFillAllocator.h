#pragma once
// An allocator under which a vector's resize leaves new elements as the heap hands them
// out instead of zeroing them, for buffers whose owner decides what it zeroes.
#include <memory>
#include <new>
#include <utility>

namespace imaging {

template <class T>
struct NoFillAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = NoFillAllocator<U>;
  };
  NoFillAllocator() = default;
  template <class U>
  NoFillAllocator(const NoFillAllocator<U>&) noexcept {}

  // Default-initialised: nothing is written for plain bytes.
  template <class U>
  void construct(U* place) {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Arguments>
  void construct(U* place, Arguments&&... arguments) {
    ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
  }
};

}  // namespace imaging
