#include "runtime/dos/heap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qvd4ren::dos {

namespace {

constexpr std::size_t RoundUp(std::size_t size) {
  return (size + Heap::kAlignment - 1) & ~(Heap::kAlignment - 1);
}

// The header: the block's size in bytes, itself included, a multiple of
// the alignment, with the lowest bit set while the block is in use.
constexpr std::size_t kHeaderSize = RoundUp(sizeof(std::size_t));
constexpr std::size_t kInUse = 1;
static_assert(Heap::kAlignment > kInUse);
// The smallest block: a header and one aligned unit.
constexpr std::size_t kSmallest = kHeaderSize + Heap::kAlignment;

std::size_t HeaderAt(const std::byte* block) {
  std::size_t header = 0;
  std::memcpy(&header, block, sizeof header);
  return header;
}

void SetHeader(std::byte* block, std::size_t header) {
  std::memcpy(block, &header, sizeof header);
}

}  // namespace

void Heap::Reset(std::span<std::byte> memory) {
  const auto start = reinterpret_cast<std::uintptr_t>(memory.data());
  const std::size_t skip = RoundUp(start) - start;
  const std::size_t size =
      memory.size() > skip ? (memory.size() - skip) & ~(kAlignment - 1) : 0;
  begin_ = memory.data() + std::min(skip, memory.size());
  end_ = begin_;
  if (size >= kSmallest) {
    end_ = begin_ + size;
    SetHeader(begin_, size);
  }
}

void* Heap::Allocate(std::size_t size) {
  if (size > static_cast<std::size_t>(end_ - begin_)) {
    return nullptr;  // also keeps the sum below from overflowing
  }
  const std::size_t needed = kHeaderSize + RoundUp(size == 0 ? 1 : size);
  for (std::byte* block = begin_; block < end_;) {
    std::size_t header = HeaderAt(block);
    if ((header & kInUse) == 0) {
      // Free neighbours become one block.
      for (std::byte* next = block + header;
           next < end_ && (HeaderAt(next) & kInUse) == 0;
           next = block + header) {
        header += HeaderAt(next);
      }
      if (header >= needed) {
        if (header - needed >= kSmallest) {
          SetHeader(block + needed, header - needed);
          header = needed;
        }
        SetHeader(block, header | kInUse);
        return block + kHeaderSize;
      }
      SetHeader(block, header);
    }
    block += header & ~kInUse;
  }
  return nullptr;
}

void Heap::Free(void* block) {
  if (block == nullptr) {
    return;
  }
  std::byte* start = static_cast<std::byte*>(block) - kHeaderSize;
  SetHeader(start, HeaderAt(start) & ~kInUse);
}

}  // namespace qvd4ren::dos
