// The heap in the program's segment, and on it the C library's malloc and
// free and the C++ library's new handler, for the DOS program: operator
// new and delete stand on them (runtime/new_delete.cc).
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

// malloc knows no new handler.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" void* malloc(std::size_t size) {
  return qvd4ren::dos::ProgramHeap().Allocate(size);
}

extern "C" void free(void* block) { qvd4ren::dos::ProgramHeap().Free(block); }
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
