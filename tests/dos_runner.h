#ifndef QVD4REN_TESTS_DOS_RUNNER_H_
#define QVD4REN_TESTS_DOS_RUNNER_H_

// A DOS that runs the cases of tests/dos_cases.h on the DOS build's
// programs, and the test that holds what it saw to what each case expects.
// Each runner instantiates the test with its own cases (CasesOn), so that
// every case is a test of its own, and one that the runner cannot show is
// reported skipped with the reason.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/dos_board.h"
#include "tests/dos_build.h"
#include "tests/dos_cases.h"

namespace qvd4ren::testing {

// What a runner saw of one step.
struct StepRun {
  // Its standard output; of a step on the console, what the screen showed
  // once it had ended (and its key was pressed).
  std::string output;
  int status = -1;  // 0, 1, or 2 for 2 and above
  // Of a step waiting for its key, what the screen showed while it waited,
  // where the runner can see it then.
  std::optional<std::string> waiting_screen{};
};

// What a runner saw of a case.
struct CaseRun {
  std::optional<DosVersion> version{};  // as DOS reported it, first
  Listing before{};                     // the board as it was set up
  std::vector<StepRun> steps{};
  Listing after{};
};

class DosRunner {
 public:
  virtual ~DosRunner() = default;

  // The version this DOS reports when a case asks for none.
  [[nodiscard]] virtual DosVersion OwnVersion() const = 0;
  // Whether it sees the screen while a step waits for its key.
  [[nodiscard]] virtual bool SeesTheWaitingScreen() const = 0;
  // Why this runner cannot show `c`, if it cannot.
  [[nodiscard]] virtual std::optional<std::string> Limit(
      const DosCase& c) const = 0;
  // Runs `c` on a machine of its own; a machine that does not end by
  // itself fails the test.
  [[nodiscard]] virtual CaseRun Run(const DosCase& c) const = 0;
};

// The version in what DOS's VER says, such as "DOS version 7.10".
std::optional<DosVersion> VersionIn(const std::string& said);

// The date mm-dd-yyyy as yyyy-mm-dd.
inline std::string IsoDate(const std::string& shown) {
  return shown.substr(6, 4) + "-" + shown.substr(0, 2) + "-" +
         shown.substr(3, 2);
}

struct RunnerCase {
  const DosRunner* runner;
  DosCase c;
};

inline void PrintTo(const RunnerCase& rc, std::ostream* out) {
  *out << rc.c.name;
}

// Every case of the table, on `runner`.
inline std::vector<RunnerCase> CasesOn(const DosRunner& runner) {
  std::vector<RunnerCase> cases;
  for (DosCase& c : DosCases()) cases.push_back({&runner, std::move(c)});
  return cases;
}

class DosCaseTest : public ::testing::TestWithParam<RunnerCase> {
 protected:
  void SetUp() override { SkipWithoutDosBuild(); }
};

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_DOS_RUNNER_H_
