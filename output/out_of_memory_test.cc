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
#include "tests/what_a_failure_leaves.h"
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
// The host of the run whose allocation g_fail_index is, and how many
// operations it had made when that allocation failed.
const qvd4ren::FakeEnv* g_host = nullptr;
std::optional<std::size_t> g_operations_at_failure;

}  // namespace

// As the library's own, out of memory calls the handler, if there is one,
// and tries again; with none, it throws.
void* operator new(std::size_t size) {
  const std::size_t index = g_allocations++;
  bool fail = (g_fail_from != 0 && size >= g_fail_from && size <= g_fail_to) ||
              g_fail_index == index;
  if (g_fail_index == index && g_host != nullptr) {
    g_operations_at_failure = g_host->operations;
  }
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
// status 1, and leaves each file as a failure leaves it: yesterday's
// screen untouched until its first piece is written, the start of the new
// one after.
TEST_F(OutOfMemoryTest, EveryAllocationOfARunCanFail) {
  using testing::DateWrong, testing::June4th1994, testing::NormalAnsi,
      testing::NormalPlain, testing::TermEndedAnsi, testing::TermEndedPlain;
  const std::regex report(
      testing::ReportPattern("Out of string space|Out of memory"));
  const std::string banner = testing::ConsoleBanner();
  const struct {
    LocalDate date;
    std::string ansi;
    std::string plain;
  } screens[] = {
      {{1994, 6, 4}, NormalAnsi(June4th1994()), NormalPlain(June4th1994())},
      {{2001, 6, 4}, TermEndedAnsi("06-04-2001"), TermEndedPlain("06-04-2001")},
      {{1992, 12, 25}, DateWrong("12-25-1992"), DateWrong("12-25-1992")},
  };
  std::size_t cases = 0;
  for (const auto& screen : screens) {
    for (const bool old_screens : {false, true}) {
      SCOPED_TRACE(screen.plain.substr(0, 40) +
                   (old_screens ? ", over old screens" : ", fresh"));
      auto board = [&] {
        FakeEnv env;
        env.today = screen.date;
        env.console.reserve(4096);  // so that the console allocates nothing
        if (old_screens) {
          // Longer than the new screens, so that an uncut tail would show.
          env.files[FakeEnv::PathOf("WELCOME.ANS")] = std::string(5000, 'A');
          env.files[FakeEnv::PathOf("WELCOME.MSG")] = std::string(5000, 'M');
        }
        return env;
      };
      const FakeEnv before = board();
      FakeEnv good = board();
      const std::size_t start = g_allocations;
      ASSERT_EQ(ExitStatusOf([&] { qvd4ren::Run(good, WelcomeRun); }), 0);
      const std::size_t allocations = g_allocations - start;
      ASSERT_GT(allocations, 0U);
      // The reference the failing runs are held to is the good screens.
      ASSERT_EQ(good.console, banner);
      ASSERT_EQ(good.files[FakeEnv::PathOf("WELCOME.ANS")], screen.ansi);
      ASSERT_EQ(good.files[FakeEnv::PathOf("WELCOME.MSG")], screen.plain);
      for (std::size_t k = 0; k < allocations; ++k, ++cases) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        FakeEnv env = board();
        g_host = &env;
        g_operations_at_failure.reset();
        g_fail_index = g_allocations + k;
        const int status = ExitStatusOf([&] { qvd4ren::Run(env, WelcomeRun); });
        g_fail_index.reset();
        g_host = nullptr;
        EXPECT_EQ(status, 1);
        ASSERT_TRUE(env.console.starts_with(banner));
        EXPECT_TRUE(std::regex_match(env.console.substr(banner.size()), report))
            << env.console.substr(banner.size());
        EXPECT_EQ(env.open_handles(), 0U);
        // Between two of the host's operations, or within the last of
        // them, when the host itself needs memory.
        ASSERT_TRUE(g_operations_at_failure.has_value());
        const std::size_t at = *g_operations_at_failure;
        for (const char* file : {"WELCOME.ANS", "WELCOME.MSG"}) {
          EXPECT_TRUE(
              testing::LeftAsAFailureLeaves(before, good, env, file, at) ||
              (at > 0 &&
               testing::LeftAsAFailureLeaves(before, good, env, file, at - 1)))
              << file;
        }
      }
    }
  }
  std::cout << "[          ] " << cases << " failing allocations\n";
}

}  // namespace
}  // namespace qvd4ren
