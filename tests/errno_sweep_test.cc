// The real binary with one call on its output files failing, for every such
// call of a whole run and every errno below: the errno sweep.
//
// A preloaded library (tests/fault_preload.cc) fails the k-th call. It
// counts only the opens of WELCOME.ANS and WELCOME.MSG, the writes, cuts,
// status queries and closes on the descriptors they gave, and getcwd: so the
// count is the same in every run of one screen, and neither the console nor
// libfaketime, preloaded with it, is part of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/binary_run.h"
#include "tests/expected_text.h"

namespace qvd4ren::testing {
namespace {

struct Sweep {
  const char* screen;
  const char* date;
  const char* shown;  // today's date text, on every screen
  bool old_screens;   // the directory holds yesterday's files
};

// The screens of a good run of `sweep`.
std::pair<std::string, std::string> Screens(const Sweep& sweep) {
  const std::string screen = sweep.screen;
  if (screen == "normal") {
    return {NormalAnsi(June4th1994()), NormalPlain(June4th1994())};
  }
  if (screen == "term_ended") {
    return {TermEndedAnsi(sweep.shown), TermEndedPlain(sweep.shown)};
  }
  return {DateWrong(sweep.shown), DateWrong(sweep.shown)};
}

void PrintTo(const Sweep& s, std::ostream* os) {
  *os << s.screen << (s.old_screens ? ", old screens" : ", fresh directory");
}

// EINTR must be retried, not reported. ESTALE: a file on NFS gone stale.
constexpr int kErrors[] = {ENOSPC, EDQUOT, EIO,    EACCES, EROFS,
                           EMFILE, ENXIO,  ESTALE, EINTR};

std::string OldScreen() {
  std::string old;
  for (int line = 0; line < 300; ++line) old += "yesterday's screen\r\n";
  return old;
}

void Prepare(const TempDir& dir, const Sweep& sweep) {
  if (sweep.old_screens) {
    dir.Write("WELCOME.ANS", OldScreen());
    dir.Write("WELCOME.MSG", OldScreen());
  }
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What may be left of a file whose good run wrote `good`: what was there
// before (nothing, or the old screen) where the file was never cut, or a
// prefix of `good` in whole pieces of 512 bytes, followed, where the file's
// last piece was written out at the closing, by the rest of the last line.
::testing::AssertionResult MaySurvive(const std::string& content,
                                      const std::string& good,
                                      const std::string& before) {
  if (content == before) return ::testing::AssertionSuccess();
  if (!good.starts_with(content)) {
    return ::testing::AssertionFailure()
           << "not a prefix of the good file: " << content.size() << " bytes";
  }
  if (content.size() % 512 != 0 && !content.ends_with("\r\n")) {
    return ::testing::AssertionFailure()
           << "a prefix of " << content.size()
           << " bytes, neither whole pieces nor whole lines";
  }
  return ::testing::AssertionSuccess();
}

// The kind of a logged call, such as "write" of "write WELCOME.ANS".
std::string KindOf(const std::string& call) {
  return call.substr(0, call.find(' '));
}

// The message a call of `kind` failing with `error` is reported with, by
// the failure table: the current directory that cannot be read is a device
// gone; opening (the look, the open, the create and their status queries)
// fails with the faults of the medium and the device, with a refusal, or
// with "Too many files" for anything else; writing out (the cut, the
// write) and closing fail with the faults of the medium and the device,
// with "Disk full" for no space, and with "Path/File access error" for
// anything else.
std::string ExpectedMessage(const std::string& kind, int error) {
  if (kind == "getcwd") return "Device unavailable";
  const bool opening = kind == "open" || kind == "fstat";
  switch (error) {
    case EIO:
      return "Device I/O error";
    case EROFS:
      return "Permission denied";
    case ENXIO:
      return "Device unavailable";
    case EACCES:
      return "Path/File access error";
    case ENOSPC:
    case EDQUOT:
      return opening ? "Too many files" : "Disk full";
    default:  // EMFILE, ESTALE
      return opening ? "Too many files" : "Path/File access error";
  }
}

// The banner, then the one report of `message` in its exact form.
::testing::AssertionResult OneReportOf(const std::string& output,
                                       const std::string& message) {
  const std::regex report(ReportPattern(message));
  const std::string banner = ConsoleBanner();
  if (!output.starts_with(banner) ||
      !std::regex_match(output.substr(banner.size()), report)) {
    return ::testing::AssertionFailure()
           << "not one report of " << message << ":\n"
           << output;
  }
  return ::testing::AssertionSuccess();
}

class ErrnoSweep : public ::testing::TestWithParam<Sweep> {};

TEST_P(ErrnoSweep, EveryCallFailingInTurnLeavesOneReportAndSoundFiles) {
  if (UnderWine()) {
    GTEST_SKIP() << "under wine the calls counted are wine's, not the tool's";
  }
  const Sweep& sweep = GetParam();
  TempDir good;
  Prepare(good, sweep);
  const TempDir logs;
  const RunResult good_run =
      RunTool(good, {.date = sweep.date,
                     .environment = {"QVD4REN_CALL_LOG=" + (logs / "calls")},
                     .preload = FaultPreload()});
  ASSERT_EQ(good_run.status, 0);
  ASSERT_EQ(good_run.output, ConsoleBanner());
  // The reference the failing runs are held to is the good screens.
  ASSERT_EQ(good.Read("WELCOME.ANS"), Screens(sweep).first);
  ASSERT_EQ(good.Read("WELCOME.MSG"), Screens(sweep).second);
  const std::vector<std::string> calls = ReadLines(logs / "calls");
  // Every kind of call the sweep fails, on each file: seen in the good run,
  // so that it reaches the library, and failed in a failing run below.
  std::set<std::string> kinds = {"getcwd"};
  for (const char* kind : {"open", "fstat", "ftruncate", "write", "close"}) {
    for (const char* file : {"WELCOME.ANS", "WELCOME.MSG"}) {
      kinds.insert(std::string(kind) + " " + file);
    }
  }
  for (const std::string& kind : kinds) {
    ASSERT_NE(std::find(calls.begin(), calls.end(), kind), calls.end())
        << kind << " never reaches the library";
  }
  std::set<std::string> failed;
  const std::string before = sweep.old_screens ? OldScreen() : "<missing>";
  int cases = 0;
  for (std::size_t k = 1; k <= calls.size(); ++k) {
    for (int error : kErrors) {
      SCOPED_TRACE("call " + std::to_string(k) + " (" + calls[k - 1] +
                   ") failing with " + strerrorname_np(error));
      TempDir dir;
      Prepare(dir, sweep);
      const RunResult run = RunTool(
          dir, {.date = sweep.date,
                .environment = {"QVD4REN_FAIL_CALL=" + std::to_string(k),
                                "QVD4REN_FAIL_ERRNO=" + std::to_string(error)},
                .preload = FaultPreload()});
      ++cases;
      if (error == EINTR) {  // retried, so the run is the good one
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, ConsoleBanner());
        for (const char* file : {"WELCOME.ANS", "WELCOME.MSG"}) {
          EXPECT_EQ(dir.Read(file), good.Read(file)) << file;
        }
        continue;
      }
      const std::string message = ExpectedMessage(KindOf(calls[k - 1]), error);
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(OneReportOf(run.output, message));
      if (run.status == 1 && OneReportOf(run.output, message)) {
        failed.insert(calls[k - 1]);
      }
      for (const char* file : {"WELCOME.ANS", "WELCOME.MSG"}) {
        EXPECT_TRUE(MaySurvive(dir.Read(file), good.Read(file), before))
            << file;
      }
    }
  }
  for (const std::string& kind : kinds) {
    EXPECT_TRUE(failed.contains(kind)) << kind << " never failed a run";
  }
  std::cout << "[   SWEEP  ] " << cases << " cases: " << calls.size()
            << " calls, " << std::size(kErrors) << " errors each\n";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ErrnoSweep,
    ::testing::Values(
        Sweep{"normal", "1994-06-04 12:00:00", "06-04-1994", false},
        Sweep{"normal", "1994-06-04 12:00:00", "06-04-1994", true},
        Sweep{"term_ended", "2001-06-04 12:00:00", "06-04-2001", false},
        Sweep{"term_ended", "2001-06-04 12:00:00", "06-04-2001", true},
        Sweep{"date_wrong", "1992-12-25 12:00:00", "12-25-1992", false},
        Sweep{"date_wrong", "1992-12-25 12:00:00", "12-25-1992", true}),
    [](const ::testing::TestParamInfo<Sweep>& param_info) {
      return std::string(param_info.param.screen) +
             (param_info.param.old_screens ? "_old_screens" : "_fresh");
    });

}  // namespace
}  // namespace qvd4ren::testing
