// Runs at the same moment in one directory, as several nodes of a board
// may start them, with or without the screens of an earlier day: each ends
// normally, and the screens are whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "tests/binary_run.h"
#include "tests/case_name.h"
#include "tests/expected_text.h"
#include "tests/test_files.h"

namespace qvd4ren::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr const char* kDate = "1994-06-04 12:00:00";

// A pipe that runs wait on before they start, until its writing end is
// closed: so that many start at one moment.
struct Gate {
  int read = -1;
  int write = -1;
};

// A run of the tool started in the background, in a process group of its
// own; behind a gate, if it is given one. Its standard error goes to
// `errors`, if named.
class StartedRun {
 public:
  StartedRun(const TempDir& dir, const RunOptions& options, Gate gate = {},
             std::string errors = {})
      : errors_(std::move(errors)) {
    const std::vector<std::string> command = ToolCommand(options);
    int output[2];
    if (pipe(output) != 0) {
      throw std::system_error(errno, std::generic_category(), "pipe");
    }
    child_ = std::make_unique<Child>(
        [&] {
          const int null = open("/dev/null", O_RDONLY);
          dup2(null, STDIN_FILENO);
          dup2(output[1], STDOUT_FILENO);
          if (!errors_.empty()) {
            dup2(open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                 STDERR_FILENO);
          }
          if (gate.read >= 0) {
            close(gate.write);
            char go = 0;
            (void)read(gate.read, &go, 1);  // until the gate opens
          }
          ExecTool(dir, command, options.subdirectory);
        },
        RunTimeLimit());
    close(output[1]);
    output_ = output[0];
  }
  ~StartedRun() {
    if (output_ >= 0) close(output_);
  }
  StartedRun(const StartedRun&) = delete;
  StartedRun& operator=(const StartedRun&) = delete;

  // Waits for the end, at most as long as any run may take; then the run
  // and all it started are killed.
  RunResult Finish() {
    RunResult result{"", -1};
    pollfd ready{output_, POLLIN, 0};
    while (true) {
      const Clock::time_point deadline = child_->deadline();
      if (Clock::now() >= deadline ||
          poll(&ready, 1, MillisecondsUntil(deadline)) <= 0) {
        child_->Kill(SIGKILL);
        ADD_FAILURE() << "a run still going after " << RunTimeLimit().count()
                      << " s, killed";
        break;
      }
      char buffer[4096];
      const ssize_t n = read(output_, buffer, sizeof buffer);
      if (n <= 0) break;
      result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(output_);
    output_ = -1;
    const Ended ended = child_->Finish();
    if (ended.killed) ADD_FAILURE() << "a run still going at its deadline";
    result.status = ended.status;
    result.signalled = ended.signalled;
    if (!errors_.empty()) {
      std::ifstream in(errors_);
      result.errors.assign(std::istreambuf_iterator<char>(in),
                           std::istreambuf_iterator<char>());
    }
    return result;
  }

 private:
  std::string errors_;
  std::unique_ptr<Child> child_;
  int output_ = -1;
};

// `count` runs in `dir`, started at one moment; their results, with what
// each wrote to standard error.
std::vector<RunResult> RunAtOnce(const TempDir& dir, int count,
                                 const RunOptions& options) {
  const TempDir logs;
  int ends[2];
  if (pipe(ends) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe");
  }
  std::vector<std::unique_ptr<StartedRun>> runs;
  runs.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    runs.push_back(
        std::make_unique<StartedRun>(dir, options, Gate{ends[0], ends[1]},
                                     logs / ("errors-" + std::to_string(i))));
  }
  close(ends[0]);
  close(ends[1]);  // all go
  std::vector<RunResult> results;
  results.reserve(runs.size());
  for (const auto& run : runs) results.push_back(run->Finish());
  return results;
}

// The screens every run of kDate writes, from the texts.
struct Screens {
  std::string ansi;
  std::string plain;
  bool operator==(const Screens&) const = default;
};

Screens ScreensOfTheDate() {
  return {NormalAnsi(June4th1994()), NormalPlain(June4th1994())};
}

// The run whose create of `paused_at` waits until another run has made the
// file and finished, between its look and its create: so the file it
// meant to create is there every time.
TEST(RunsAtOnce, AFileMadeBetweenTheLookAndTheCreateIsOpenedAsItStands) {
  if (UnderWine()) {
    GTEST_SKIP() << "under wine the calls are wine's; the Windows host's "
                    "unit tests show the same";
  }
  for (const char* paused_at : {"WELCOME.ANS", "WELCOME.MSG"}) {
    SCOPED_TRACE(std::string("paused before creating ") + paused_at);
    TempDir dir;
    const TempDir signals;
    const std::string signal = signals / "pause";
    StartedRun first(
        dir, {.date = kDate,
              .environment = {std::string("QVD4REN_PAUSE_CREATE=") + paused_at +
                              ":" + signal},
              .preload = FaultPreload()});
    const auto deadline = steady_clock::now() + milliseconds(30000);
    while (!fs::exists(signal + ".paused") && steady_clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(1));
    }
    ASSERT_TRUE(fs::exists(signal + ".paused"));
    const RunResult second = RunTool(dir, {.date = kDate});
    WriteFile(signal + ".go", "go\n");
    const RunResult resumed = first.Finish();
    for (const RunResult& run : {resumed, second}) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.output, ConsoleBanner());
    }
    EXPECT_EQ(dir.Read("WELCOME.ANS"), ScreensOfTheDate().ansi);
    EXPECT_EQ(dir.Read("WELCOME.MSG"), ScreensOfTheDate().plain);
  }
}

struct Crowd {
  int runs;
  int rounds;
  // Under wine, qemu or the sanitizers a run costs some 20 times more.
  int slow_rounds;
};

void PrintTo(const Crowd& c, std::ostream* os) {
  *os << c.runs << " runs at once";
}

class CrowdTest : public ::testing::TestWithParam<Crowd> {};

TEST_P(CrowdTest, EveryRunEndsNormallyWithWholeScreens) {
  const Crowd& crowd = GetParam();
  // All on one frozen clock: every run writes the same screens.
  const RunOptions options{.date = kDate};
  const Screens expected = ScreensOfTheDate();
  const int rounds = UnderWine() || UnderQemu() || QVD4REN_SANITIZED
                         ? crowd.slow_rounds
                         : crowd.rounds;
  TempDir dir;
  int failures = 0;
  int round = 0;
  for (; round < rounds && failures < 5; ++round) {
    // Every other round over the screens of an earlier day, longer ones.
    for (const char* name : {"WELCOME.ANS", "WELCOME.MSG"}) {
      fs::remove(dir / name);
      if (round % 2 == 1) dir.Write(name, std::string(5000, 'y'));
    }
    const std::vector<RunResult> results = RunAtOnce(dir, crowd.runs, options);
    for (const RunResult& run : results) {
      EXPECT_EQ(run.status, 0)
          << "round " << round << ": " << run.output << run.errors;
      EXPECT_EQ(run.output, ConsoleBanner()) << "round " << round;
      failures += run.status == 0 ? 0 : 1;
    }
    const Screens found{dir.Read("WELCOME.ANS"), dir.Read("WELCOME.MSG")};
    EXPECT_EQ(found.ansi, expected.ansi) << "round " << round;
    EXPECT_EQ(found.plain, expected.plain) << "round " << round;
    failures += found == expected ? 0 : 1;
  }
  std::cout << "[  ROUNDS  ] " << round << " rounds of " << crowd.runs
            << " runs\n";
}

INSTANTIATE_TEST_SUITE_P(RunsAtOnce, CrowdTest,
                         ::testing::Values(Crowd{2, 500, 50},
                                           Crowd{20, 200, 20}),
                         CaseName());

}  // namespace
}  // namespace qvd4ren::testing
