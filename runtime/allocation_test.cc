/*
 * Checks the retry loop of AllocateOrHandle against a single static block instead of the real
 * heap. Each test starts with the block taken, so the first request fails and the new handler
 * decides what follows. The handler is process-wide, so it is removed after each test.
 */
#include "runtime/allocation.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>

namespace qvd4ren::runtime {
namespace {

// An allocator of one block at a time, and a new handler that gives it
// back.
bool g_taken = false;
int g_handler_calls = 0;
alignas(std::max_align_t) std::byte g_block[64];

void* TakeTheBlock(std::size_t size) {
  // Refuses a second request until the block is given back, which is how the tests run out of
  // memory.
  if (g_taken || size > sizeof g_block) return nullptr;
  g_taken = true;
  return g_block;
}

void GiveBackTheBlock() {
  ++g_handler_calls;
  g_taken = false;
  // Removes itself, so the next shortage ends in nullptr or an abort instead of another round.
  std::set_new_handler(nullptr);
}

class AllocateOrHandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_taken = true;
    g_handler_calls = 0;
  }
  void TearDown() override { std::set_new_handler(nullptr); }
};

TEST_F(AllocateOrHandleTest, TheHandlerIsCalledUntilThereIsMemory) {
  std::set_new_handler(GiveBackTheBlock);
  EXPECT_EQ(AllocateOrHandle(TakeTheBlock, 16, false), g_block);
  EXPECT_EQ(g_handler_calls, 1);
}

TEST_F(AllocateOrHandleTest, TheNothrowFormCallsTheHandlerToo) {
  std::set_new_handler(GiveBackTheBlock);
  EXPECT_EQ(AllocateOrHandle(TakeTheBlock, 16, true), g_block);
  EXPECT_EQ(g_handler_calls, 1);
  // The handler has gone: no memory now is nullptr.
  EXPECT_EQ(AllocateOrHandle(TakeTheBlock, 16, true), nullptr);
}

TEST_F(AllocateOrHandleTest, WithoutAHandlerThereIsNoWaiting) {
  EXPECT_EQ(AllocateOrHandle(TakeTheBlock, 16, true), nullptr);
  g_taken = false;
  EXPECT_EQ(AllocateOrHandle(TakeTheBlock, 16, false), g_block);
  // The line before took the block, so this request finds neither memory nor handler and aborts.
  EXPECT_DEATH(AllocateOrHandle(TakeTheBlock, 16, false), "");
}

TEST_F(AllocateOrHandleTest, NoBytesAreAskedForAsOne) {
  // Static, so that the lambda needs no capture and converts to a plain function pointer.
  static std::size_t asked = 0;
  auto record = [](std::size_t size) -> void* {
    asked = size;
    return g_block;
  };
  EXPECT_EQ(AllocateOrHandle(record, 0, false), g_block);
  EXPECT_EQ(asked, 1U);
}

}  // namespace
}  // namespace qvd4ren::runtime
