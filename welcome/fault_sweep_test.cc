// A whole run with one host operation failing, for every operation of a
// good run and every fault the host can give: whatever fails, the run ends
// with one report, every file closed, and each file either untouched or
// holding the start of its new screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "host/fake/fake_env.h"
#include "output/output_file.h"
#include "output/run.h"
#include "tests/expected_text.h"
#include "tests/what_a_failure_leaves.h"
#include "welcome/welcome_run.h"

namespace qvd4ren {
namespace {

using Call = FakeEnv::Call;

constexpr const char* kFiles[] = {"WELCOME.ANS", "WELCOME.MSG"};

// Every fault from kNotFound to the last, kOther (kNone is none).
std::vector<FileFault> Faults() {
  std::vector<FileFault> faults;
  for (int f = static_cast<int>(FileFault::kNotFound);
       f <= static_cast<int>(FileFault::kOther); ++f) {
    faults.push_back(static_cast<FileFault>(f));
  }
  return faults;
}

struct Scenario {
  const char* name;
  LocalDate today;
  bool old_screens;  // the directory holds the screens of an earlier run
  std::string ansi;  // the screens of the good run
  std::string plain;
};

// The board directory of a scenario, before the run.
FakeEnv Board(const Scenario& scenario) {
  FakeEnv env;
  env.today = scenario.today;
  env.interactive = true;
  if (scenario.old_screens) {
    // Longer than the new screens, so that an uncut tail would show.
    env.files[FakeEnv::PathOf("WELCOME.ANS")] = std::string(5000, 'A');
    env.files[FakeEnv::PathOf("WELCOME.MSG")] = std::string(5000, 'M');
  }
  return env;
}

// One failing operation: which, with what, and whether a write took half
// of its bytes first.
struct Fault {
  std::size_t index;
  FileFault with;
  bool short_write;
};

// The size of the good run's write at operation `index`.
std::size_t PieceAt(const FakeEnv& good, std::size_t index) {
  std::size_t piece = 0;
  for (std::size_t i = 0; i < index; ++i) {
    if (good.operation_log[i].call == Call::kWrite) ++piece;
  }
  return good.writes[piece].size;
}

// The banner, one report, then the prompt once: the report's message.
std::string CheckConsole(const FakeEnv& env,
                         const FakeEnv::Operation& failing) {
  const std::string banner = testing::ConsoleBanner();
  const std::string prompt = "\r\nHit any key to return to system\r\n";
  EXPECT_EQ(env.keystrokes_waited, 1);
  if (!env.console.starts_with(banner) || !env.console.ends_with(prompt)) {
    ADD_FAILURE() << env.console;
    return {};
  }
  const std::string report = env.console.substr(
      banner.size(), env.console.size() - banner.size() - prompt.size());
  std::smatch match;
  if (!std::regex_match(report, match,
                        std::regex(testing::ReportPattern("[^\r\n]+")))) {
    ADD_FAILURE() << report;
    return {};
  }
  std::string message = match[1];
  EXPECT_NE(message, "Unprintable error");
  if (failing.call == Call::kClock) {
    EXPECT_EQ(message, "Overflow");
  }
  return message;
}

// As every failure leaves it (tests/what_a_failure_leaves.h); and the
// file whose write failed holds its whole pieces of 512 and what the
// failing write took.
void CheckFile(const Scenario& scenario, const FakeEnv& good,
               const FakeEnv& env, const std::string& file,
               const Fault& fault) {
  SCOPED_TRACE(file);
  EXPECT_TRUE(testing::LeftAsAFailureLeaves(Board(scenario), good, env, file,
                                            fault.index));
  const auto found = env.files.find(FakeEnv::PathOf(file));
  const FakeEnv::Operation& failing = good.operation_log[fault.index];
  if (found != env.files.end() && failing.call == Call::kWrite &&
      failing.file == file) {
    const std::size_t written = testing::WrittenBefore(good, fault.index, file);
    EXPECT_EQ(written % OutputFile::kBufferSize, 0U);
    EXPECT_EQ(
        found->second.size(),
        written + (fault.short_write ? PieceAt(good, fault.index) / 2 : 0));
  }
}

// The run of `scenario` once more with `fault`, against the good run: the
// message it reports.
std::string CheckFault(const Scenario& scenario, const FakeEnv& good,
                       const Fault& fault) {
  FakeEnv env = Board(scenario);
  env.fail_operation = fault.index;
  env.fail_with = fault.with;
  env.fail_short = fault.short_write;
  const FakeEnv::Operation& failing = good.operation_log[fault.index];
  SCOPED_TRACE(std::string(scenario.name) + ", operation " +
               std::to_string(fault.index) + " (" + failing.file + "), fault " +
               std::to_string(static_cast<int>(fault.with)) +
               (fault.short_write ? " after a short write" : ""));

  EXPECT_EQ(ExitStatusOf([&] { Run(env, WelcomeRun); }), 1);
  EXPECT_EQ(env.open_handles(), 0U);
  for (const std::string file : kFiles) {
    CheckFile(scenario, good, env, file, fault);
  }
  return CheckConsole(env, failing);
}

// An open that finds nothing where the old screen is, or a create that
// finds the name taken: as if another run had made the file between the
// look and the create, or removed it between the create and the look. Each
// sends the open round again, and the run is the good one.
void CheckLateFile(const Scenario& scenario, const FakeEnv& good,
                   std::size_t index, FileFault found) {
  SCOPED_TRACE(std::string(scenario.name) + ", operation " +
               std::to_string(index) + " finding the name " +
               (found == FileFault::kNotFound ? "free" : "taken"));
  FakeEnv env = Board(scenario);
  env.fail_operation = index;
  env.fail_with = found;
  EXPECT_EQ(ExitStatusOf([&] { Run(env, WelcomeRun); }), 0);
  EXPECT_EQ(env.open_handles(), 0U);
  EXPECT_EQ(env.console, good.console);
  EXPECT_EQ(env.files, good.files);
}

TEST(FaultSweep, EveryOperationOfARunCanFailInEveryWay) {
  using testing::DateWrong, testing::June4th1994, testing::NormalAnsi,
      testing::NormalPlain, testing::TermEndedAnsi, testing::TermEndedPlain;
  const Scenario scenarios[] = {
      {"normal screen",
       {1994, 6, 4},
       false,
       NormalAnsi(June4th1994()),
       NormalPlain(June4th1994())},
      {"normal screen over old ones",
       {1994, 6, 4},
       true,
       NormalAnsi(June4th1994()),
       NormalPlain(June4th1994())},
      {"end of term",
       {2001, 6, 4},
       false,
       TermEndedAnsi("06-04-2001"),
       TermEndedPlain("06-04-2001")},
      {"end of term over old screens",
       {2001, 6, 4},
       true,
       TermEndedAnsi("06-04-2001"),
       TermEndedPlain("06-04-2001")},
      {"date wrong",
       {1992, 12, 25},
       false,
       DateWrong("12-25-1992"),
       DateWrong("12-25-1992")},
      {"date wrong over old screens",
       {1992, 12, 25},
       true,
       DateWrong("12-25-1992"),
       DateWrong("12-25-1992")},
  };
  std::size_t cases = 0;
  std::string operations;
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    FakeEnv good = Board(scenario);
    ASSERT_EQ(ExitStatusOf([&] { qvd4ren::Run(good, WelcomeRun); }), 0);
    // The reference the failing runs are held to is the good screens.
    ASSERT_EQ(good.console, testing::ConsoleBanner());
    ASSERT_EQ(good.files[FakeEnv::PathOf("WELCOME.ANS")], scenario.ansi);
    ASSERT_EQ(good.files[FakeEnv::PathOf("WELCOME.MSG")], scenario.plain);
    const std::vector<FakeEnv::Operation>& log = good.operation_log;
    ASSERT_EQ(log.size(), good.operations);
    // And the sweep sees the run's operations: a clock reading, and each
    // file opened or made, written and closed.
    auto logged = [&](Call call, const std::string& file) {
      return std::any_of(log.begin(), log.end(), [&](const auto& operation) {
        return operation.call == call && operation.file == file;
      });
    };
    ASSERT_TRUE(logged(Call::kClock, ""));
    for (const std::string file : kFiles) {
      SCOPED_TRACE(file);
      ASSERT_TRUE(logged(Call::kOpen, file) || logged(Call::kCreate, file));
      ASSERT_TRUE(logged(Call::kWrite, file));
      ASSERT_TRUE(logged(Call::kClose, file));
    }
    const std::size_t cases_before = cases;
    operations += (operations.empty() ? "" : ", ") + std::to_string(log.size());
    auto check = [&](const Fault& fault) {
      ++cases;
      return CheckFault(scenario, good, fault);
    };
    for (std::size_t index = 0; index < log.size(); ++index) {
      if (log[index].call == Call::kClock) {
        check({index, FileFault::kDeviceError, false});  // no date
        continue;
      }
      // The message of each fault, which a write that took half of its
      // bytes first must give too: the message of what stopped it.
      std::map<FileFault, std::string> messages;
      for (FileFault with : Faults()) {
        // An open that finds nothing where there is nothing is no fault.
        if (with == FileFault::kNotFound && log[index].call == Call::kOpen) {
          if (scenario.old_screens) {
            CheckLateFile(scenario, good, index, with);
            ++cases;
          }
          continue;
        }
        if (with == FileFault::kExists && log[index].call == Call::kCreate) {
          CheckLateFile(scenario, good, index, with);
          ++cases;
          continue;
        }
        messages[with] = check({index, with, false});
      }
      if (log[index].call == Call::kWrite) {
        // A plain short write, which the host gives as a full medium.
        EXPECT_EQ(check({index, FileFault::kNone, true}), "Disk full");
        for (FileFault with : Faults()) {
          EXPECT_EQ(check({index, with, true}), messages[with])
              << "a write that took half its bytes, then met fault "
              << static_cast<int>(with);
        }
      }
    }
    // Every operation failed in several ways.
    EXPECT_GT(cases - cases_before, 2 * log.size());
  }
  std::cout << "[          ] " << cases << " failing operations, in runs of "
            << operations << " operations\n";
}

}  // namespace
}  // namespace qvd4ren
