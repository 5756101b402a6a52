// Running out of memory, made to happen by a replaced operator new. A test
// program of its own, since the replacement is global.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <regex>
#include <string>

#include "host/fake/fake_env.h"
#include "output/fatal_error.h"
#include "output/line_writer.h"
#include "output/output_file.h"
#include "output/run.h"
#include "output/run_error.h"
#include "output/startup_checks.h"
#include "tests/expected_text.h"
#include "tests/raised_error.h"
#include "welcome/welcome_run.h"

#ifdef __SANITIZE_ADDRESS__
// The start-up check is asked for more than any allocator has; AddressSanitizer
// must answer that with a null pointer, as malloc does, rather than stop.
extern "C" const char* __asan_default_options() {  // NOLINT: runtime hook
  return "allocator_may_return_null=1";
}
#endif

namespace {

// Allocations so far, and which fail: sizes from g_fail_from to g_fail_to
// (0: none), or the one with the index g_fail_index.
std::size_t g_allocations = 0;
std::size_t g_fail_from = 0;
std::size_t g_fail_to = 0;
std::optional<std::size_t> g_fail_index;

}  // namespace

// As the library's own, out of memory calls the handler, if there is one,
// and tries again; with none, it throws.
void* operator new(std::size_t size) {
  const std::size_t index = g_allocations++;
  bool fail = (g_fail_from != 0 && size >= g_fail_from && size <= g_fail_to) ||
              g_fail_index == index;
  for (;;) {
    if (!fail) {
      if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
    fail = false;  // a handler that comes back has freed memory
  }
}

// Built on the one above, as the library's own is; replaced as well, since
// AddressSanitizer brings one of its own.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// g++ takes the replacement pair for a mismatch of malloc and delete.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}

namespace qvd4ren {
namespace {

class OutOfMemoryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    g_fail_from = g_fail_to = 0;
    g_fail_index.reset();
  }
};

TEST_F(OutOfMemoryTest, NoMemoryForAFileRecordIsErrorSeven) {
  FakeEnv env;
  LineWriter writer(env);
  g_fail_from = g_fail_to = sizeof(OutputFile);
  EXPECT_EQ(
      testing::RaisedError(env, [&] { writer.OpenOutput("welcome.ans", 1); }),
      kOutOfMemory);
  g_fail_from = g_fail_to = 0;
  EXPECT_FALSE(writer.IsOpen(1));
  EXPECT_EQ(env.open_handles(), 0U);
  EXPECT_TRUE(env.files.contains("/board/WELCOME.ANS"));  // created, kept
}

TEST_F(OutOfMemoryTest, NoMemoryForTextAtStartIsAStartUpError) {
  FakeEnv env;
  env.console.reserve(64);
  const std::size_t before = g_allocations;
  EXPECT_EQ(ExitStatusOf([&] {
              StartupChecks(env, std::numeric_limits<std::size_t>::max());
            }),
            1);
  EXPECT_EQ(g_allocations, before);  // not even for the report
  EXPECT_EQ(env.console, "\r\nOut of memory\r\n");
}

TEST_F(OutOfMemoryTest, EnoughMemoryPassesTheStartUpChecks) {
  FakeEnv env;
  env.interactive = true;
  EXPECT_TRUE(StartupChecks(env).interactive);
  EXPECT_EQ(env.console, "");
}

TEST_F(OutOfMemoryTest, AFailureIsReportedWithNoMemoryLeftAtAll) {
  FakeEnv env;
  env.interactive = true;
  env.console.reserve(256);
  LineWriter writer(env, true);
  g_fail_from = 1;
  g_fail_to = std::numeric_limits<std::size_t>::max();
  const int status = ExitStatusOf([&] {
    FatalError(writer, RunError{kOutOfStringSpace, {0x1234, 0x0042}});
  });
  g_fail_from = g_fail_to = 0;
  EXPECT_EQ(status, 1);
  EXPECT_EQ(env.console,
            "\r\nOut of string space in module QVD4REN  at address "
            "1234:0042\r\n\r\nHit any key to return to system\r\n");
}

// Every allocation of a whole run failing in turn, the double's own records
// included, as a host may need memory too: each gives one report of 14, or
// 7 for a file's record, after the banner, with every handle closed and
// status 1.
TEST_F(OutOfMemoryTest, EveryAllocationOfARunCanFail) {
  const std::regex report(
      testing::ReportPattern("Out of string space|Out of memory"));
  const std::string banner = testing::ConsoleBanner();
  std::size_t cases = 0;
  for (const LocalDate date : {LocalDate{1994, 6, 4}, LocalDate{2001, 6, 4},
                               LocalDate{1992, 12, 25}}) {
    auto fresh = [&] {
      FakeEnv env;
      env.today = date;
      env.console.reserve(4096);  // so that the console allocates nothing
      return env;
    };
    FakeEnv good = fresh();
    const std::size_t start = g_allocations;
    ASSERT_EQ(ExitStatusOf([&] { qvd4ren::Run(good, WelcomeRun); }), 0);
    const std::size_t allocations = g_allocations - start;
    ASSERT_GT(allocations, 0U);
    for (std::size_t k = 0; k < allocations; ++k, ++cases) {
      FakeEnv env = fresh();
      g_fail_index = g_allocations + k;
      const int status = ExitStatusOf([&] { qvd4ren::Run(env, WelcomeRun); });
      g_fail_index.reset();
      EXPECT_EQ(status, 1) << "allocation " << k;
      ASSERT_TRUE(env.console.starts_with(banner)) << "allocation " << k;
      EXPECT_TRUE(std::regex_match(env.console.substr(banner.size()), report))
          << "allocation " << k << ": " << env.console.substr(banner.size());
      EXPECT_EQ(env.open_handles(), 0U) << "allocation " << k;
    }
  }
  std::cout << "[          ] " << cases << " failing allocations\n";
}

}  // namespace
}  // namespace qvd4ren
