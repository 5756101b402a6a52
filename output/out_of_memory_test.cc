// Running out of memory, made to happen by a replaced operator new. A test
// program of its own, since the replacement is global.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "host/fake_env.h"
#include "output/line_writer.h"
#include "output/output_file.h"
#include "output/run_error.h"
#include "output/startup_checks.h"

namespace {

// Allocations from g_fail_from to g_fail_to bytes fail; 0 fails none.
std::size_t g_fail_from = 0;
std::size_t g_fail_to = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (g_fail_from != 0 && size >= g_fail_from && size <= g_fail_to) {
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}

// g++ takes the replacement pair for a mismatch of malloc and delete.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace qvd4ren {
namespace {

class OutOfMemoryTest : public ::testing::Test {
 protected:
  void TearDown() override { g_fail_from = g_fail_to = 0; }
};

TEST_F(OutOfMemoryTest, NoRoomForAFileRecordIsErrorSeven) {
  FakeEnv env;
  LineWriter writer(env);
  g_fail_from = g_fail_to = sizeof(OutputFile);
  try {
    writer.OpenOutput("welcome.ans", 1);
    ADD_FAILURE() << "opened";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), kOutOfMemory);
  }
  g_fail_from = g_fail_to = 0;
  EXPECT_FALSE(writer.IsOpen(1));
  EXPECT_EQ(env.open_handles(), 0U);
  EXPECT_TRUE(env.files.contains("/board/WELCOME.ANS"));  // created, kept
}

TEST_F(OutOfMemoryTest, NoRoomForTextAtStartIsAStartUpError) {
  FakeEnv env;
  g_fail_from = kTextRoom;
  g_fail_to = ~std::size_t{0};
  EXPECT_EQ(ExitStatusOf([&] { StartupChecks(env); }), 1);
  EXPECT_EQ(env.console, "\r\nOut of memory\r\n");
}

TEST_F(OutOfMemoryTest, EnoughRoomPassesTheStartUpChecks) {
  FakeEnv env;
  env.interactive = true;
  EXPECT_TRUE(StartupChecks(env).interactive);
  EXPECT_EQ(env.console, "");
}

}  // namespace
}  // namespace qvd4ren
