#ifndef QVD4REN_RUNTIME_ALLOCATION_H_
#define QVD4REN_RUNTIME_ALLOCATION_H_

#include <cstddef>
#include <cstdlib>
#include <new>

namespace qvd4ren::runtime {

// Memory from `allocate` as operator new gives it: while there is none,
// the installed new handler is called, which may free memory or end the
// process. Without a handler, nullptr when `may_fail` (the nothrow form);
// otherwise the process is abandoned, since no bad_alloc can be thrown.
// Asks for a byte where the caller asks for none, so that every block is
// one of its own. Inline, so that each operator new calls its allocator
// directly.
inline void* AllocateOrHandle(void* (*allocate)(std::size_t), std::size_t size,
                              bool may_fail) {
  while (true) {
    if (void* block = allocate(size == 0 ? 1 : size)) {
      return block;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) {
      if (may_fail) {
        return nullptr;
      }
      std::abort();
    }
    handler();
  }
}

}  // namespace qvd4ren::runtime

#endif  // QVD4REN_RUNTIME_ALLOCATION_H_
