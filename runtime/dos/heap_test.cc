/*
 * Runs the heap on the bytes of a vector and checks where its blocks lie and what they hold. A
 * test calls Use first, which lays out guard, span and guard and resets the heap onto the span.
 * Take then allocates, checks alignment and bounds and fills the block, so that an overlap shows
 * up as changed bytes and a stray write as a broken guard. Sizes worked out below assume an
 * alignment of 16.
 */
#include "runtime/dos/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace qvd4ren::dos {
namespace {

// A heap over memory of its own, with a guard on either side that no
// block may reach.
class HeapTest : public ::testing::Test {
 protected:
  static constexpr std::size_t kGuard = 64;

  void Use(std::size_t size, std::size_t misalignment = 0) {
    // The vector may move its bytes here, so blocks from an earlier Use must not be touched
    // afterwards.
    memory_.assign(kGuard + misalignment + size + kGuard, std::byte{0xA5});
    heap_.Reset(std::span(memory_).subspan(kGuard + misalignment, size));
    first_ = reinterpret_cast<std::uintptr_t>(memory_.data() + kGuard);
    last_ = first_ + misalignment + size;
  }

  // A block of `size` bytes that lies within the memory, aligned, filled
  // with `fill`.
  std::byte* Take(std::size_t size, std::byte fill) {
    auto* block = static_cast<std::byte*>(heap_.Allocate(size));
    if (block != nullptr) {
      const auto at = reinterpret_cast<std::uintptr_t>(block);
      // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function that
      // returns a pointer cannot do.
      EXPECT_EQ(at % Heap::kAlignment, 0U);
      EXPECT_GE(at, first_);
      EXPECT_LE(at + size, last_);
      std::fill_n(block, size, fill);
    }
    return block;
  }

  [[nodiscard]] bool GuardsIntact() const {
    auto intact = [](auto from, auto to) {
      return std::all_of(from, to,
                         [](std::byte b) { return b == std::byte{0xA5}; });
    };
    return intact(memory_.begin(), memory_.begin() + kGuard) &&
           intact(memory_.end() - kGuard, memory_.end());
  }

  Heap heap_;
  std::vector<std::byte> memory_;
  std::uintptr_t first_ = 0;
  std::uintptr_t last_ = 0;
};

TEST_F(HeapTest, BlocksAreAlignedAndApartAlsoForNothing) {
  Use(4096, 3);
  std::byte* a = Take(0, std::byte{1});
  std::byte* b = Take(0, std::byte{2});
  std::byte* c = Take(7, std::byte{3});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(a, b);
  EXPECT_GE(c, b + 1);
  EXPECT_TRUE(GuardsIntact());
}

TEST_F(HeapTest, TooLargeIsRefusedWithoutOverflow) {
  Use(4096);
  // 4096 passes the heap's first check if the span starts aligned, and fails for want of 16 bytes
  // of header. SIZE_MAX - 2 would round up to 0 and seem to fit, were it not refused before the
  // rounding.
  for (std::size_t size :
       {std::size_t{4096}, std::size_t{4097}, SIZE_MAX - 2, SIZE_MAX}) {
    EXPECT_EQ(heap_.Allocate(size), nullptr) << size;
  }
  EXPECT_NE(Take(1024, std::byte{1}), nullptr);
}

TEST_F(HeapTest, MemoryTooSmallForAnyBlockGivesNone) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4}}) {
    // Aligning the start skips 15 bytes, more than any of these sizes, so the heap stays empty and
    // Reset must write no header.
    Use(size, 1);
    EXPECT_EQ(heap_.Allocate(0), nullptr) << size;
    EXPECT_TRUE(GuardsIntact());
  }
}

TEST_F(HeapTest, FullThenEmptyAgainHoldsOneBlockOfNearlyEverything) {
  Use(4096);
  // Each block takes 48 bytes, 16 of header and 24 rounded up to 32, so 85 of them fill the 4096.
  std::vector<std::byte*> blocks;
  while (std::byte* block = Take(24, std::byte{7})) blocks.push_back(block);
  EXPECT_GT(blocks.size(), 20U);
  EXPECT_TRUE(GuardsIntact());
  EXPECT_EQ(heap_.Allocate(3000), nullptr);
  // Freed in an order that leaves holes on both sides of each block.
  for (std::size_t i = 0; i < blocks.size(); i += 2) heap_.Free(blocks[i]);
  // Half the memory is free by now, but each hole is bounded by blocks in use, so there is nothing
  // to join.
  EXPECT_EQ(heap_.Allocate(3000), nullptr);
  for (std::size_t i = 1; i < blocks.size(); i += 2) heap_.Free(blocks[i]);
  // The search joins all the free blocks into one as it passes them; without that no stretch would
  // hold 3500 bytes.
  EXPECT_NE(Take(3500, std::byte{8}), nullptr);
  EXPECT_TRUE(GuardsIntact());
}

TEST_F(HeapTest, AFreedBlockIsTakenAgainFirst) {
  Use(4096);
  std::byte* a = Take(100, std::byte{1});
  std::byte* b = Take(100, std::byte{2});
  heap_.Free(a);
  // The freed block spans 128 bytes and 80 are needed, so it is split, and the rest gets a header
  // of its own just below b, whose last byte must survive that.
  EXPECT_EQ(Take(60, std::byte{3}), a);
  EXPECT_EQ(b[99], std::byte{2});
  heap_.Free(nullptr);
}

TEST_F(HeapTest, ManyBlocksKeepTheirBytes) {
  Use(8192, 2);
  std::map<std::byte*, std::pair<std::size_t, std::byte>> live;
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245U + 12345U;
    // The high bits are used, as the low bits of such a generator repeat after a few steps.
    return state >> 16U;
  };
  for (int step = 0; step < 20000; ++step) {
    if (live.empty() || next() % 3 != 0) {
      const std::size_t size = next() % 300;
      const auto fill = static_cast<std::byte>(step);
      // Two steps in three allocate, so the heap fills up; a refused request is no failure and
      // leaves the map as it was.
      if (std::byte* block = Take(size, fill)) {
        ASSERT_TRUE(live.emplace(block, std::pair(size, fill)).second);
      }
    } else {
      auto victim = live.begin();
      std::advance(victim, next() % live.size());
      const std::size_t size = victim->second.first;
      const std::byte fill = victim->second.second;
      ASSERT_TRUE(std::all_of(victim->first, victim->first + size,
                              [fill](std::byte b) { return b == fill; }));
      heap_.Free(victim->first);
      live.erase(victim);
    }
  }
  // The map is ordered by address, so comparing neighbours is enough to show that no two live
  // blocks overlap.
  for (auto it = live.begin(); it != live.end() && std::next(it) != live.end();
       ++it) {
    EXPECT_LE(it->first + it->second.first, std::next(it)->first);
  }
  EXPECT_TRUE(GuardsIntact());
}

}  // namespace
}  // namespace qvd4ren::dos
