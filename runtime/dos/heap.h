#ifndef QVD4REN_RUNTIME_DOS_HEAP_H_
#define QVD4REN_RUNTIME_DOS_HEAP_H_

#include <cstddef>
#include <span>

namespace qvd4ren::dos {

// A first-fit heap over one block of memory: on DOS, the part of the
// program's one segment between its data and its stack. Each block starts
// with a header holding its size; the blocks lie end to end, so the heap
// needs no list of its own, and free neighbours are joined as the search
// for space passes them. A run allocates a few dozen small blocks, so a
// search through all of them costs nothing worth saving.
class Heap {
 public:
  // Of every block handed out, as operator new must give.
  static constexpr std::size_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

  // Takes over `memory`, forgetting every block handed out before.
  void Reset(std::span<std::byte> memory);

  // A block of at least `size` bytes, also for 0; nullptr when no free
  // stretch is large enough.
  void* Allocate(std::size_t size);
  // Gives back a block from Allocate; nullptr is ignored.
  void Free(void* block);

 private:
  std::byte* begin_ = nullptr;
  std::byte* end_ = nullptr;
};

}  // namespace qvd4ren::dos

#endif  // QVD4REN_RUNTIME_DOS_HEAP_H_
