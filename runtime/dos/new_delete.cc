// operator new and delete, malloc and free, and the new handler: the C++
// library's allocation, for the DOS program, on the heap in its segment.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "runtime/dos/program_heap.h"

namespace {

std::new_handler installed_handler = nullptr;

}  // namespace

namespace qvd4ren::dos {

Heap& ProgramHeap() {
  static Heap heap;  // constant-initialised: no constructor to run
  return heap;
}

}  // namespace qvd4ren::dos

// The C++ library's own.
// NOLINTNEXTLINE(cert-dcl58-cpp)
namespace std {

const nothrow_t nothrow{};

new_handler set_new_handler(new_handler handler) noexcept {
  const new_handler previous = installed_handler;
  installed_handler = handler;
  return previous;
}

new_handler get_new_handler() noexcept { return installed_handler; }

}  // namespace std

using qvd4ren::dos::AllocateOrHandle;
using qvd4ren::dos::ProgramHeap;

void* operator new(std::size_t size) {
  return AllocateOrHandle(ProgramHeap(), size, false);
}

void* operator new[](std::size_t size) {
  return AllocateOrHandle(ProgramHeap(), size, false);
}

void* operator new(std::size_t size,
                   const std::nothrow_t& /*unused*/) noexcept {
  return AllocateOrHandle(ProgramHeap(), size, true);
}

void* operator new[](std::size_t size,
                     const std::nothrow_t& /*unused*/) noexcept {
  return AllocateOrHandle(ProgramHeap(), size, true);
}

void operator delete(void* block) noexcept { ProgramHeap().Free(block); }

void operator delete[](void* block) noexcept { ProgramHeap().Free(block); }

void operator delete(void* block, std::size_t /*size*/) noexcept {
  ProgramHeap().Free(block);
}

void operator delete[](void* block, std::size_t /*size*/) noexcept {
  ProgramHeap().Free(block);
}

void operator delete(void* block, const std::nothrow_t& /*unused*/) noexcept {
  ProgramHeap().Free(block);
}

void operator delete[](void* block, const std::nothrow_t& /*unused*/) noexcept {
  ProgramHeap().Free(block);
}

// malloc knows no new handler.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" void* malloc(std::size_t size) {
  return ProgramHeap().Allocate(size);
}

extern "C" void free(void* block) { ProgramHeap().Free(block); }
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
