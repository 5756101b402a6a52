// operator new and delete on the C library's malloc and free, for the
// programs whose C++ runtime is ours: the Linux release, whose runtime's
// own would bring its exception support along (see runtime/linux/), and
// the DOS program, which has no other (see runtime/dos/).
#include <cstddef>
#include <cstdlib>
#include <new>

#include "runtime/allocation.h"

namespace {

void* Malloc(std::size_t size) { return std::malloc(size); }

void* Allocate(std::size_t size, bool may_fail) {
  return qvd4ren::runtime::AllocateOrHandle(Malloc, size, may_fail);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size, false); }

void* operator new[](std::size_t size) { return Allocate(size, false); }

void* operator new(std::size_t size,
                   const std::nothrow_t& /*unused*/) noexcept {
  return Allocate(size, true);
}

void* operator new[](std::size_t size,
                     const std::nothrow_t& /*unused*/) noexcept {
  return Allocate(size, true);
}

void operator delete(void* block) noexcept { std::free(block); }

void operator delete[](void* block) noexcept { std::free(block); }

void operator delete(void* block, std::size_t /*size*/) noexcept {
  std::free(block);
}

void operator delete[](void* block, std::size_t /*size*/) noexcept {
  std::free(block);
}

void operator delete(void* block, const std::nothrow_t& /*unused*/) noexcept {
  std::free(block);
}

void operator delete[](void* block, const std::nothrow_t& /*unused*/) noexcept {
  std::free(block);
}
