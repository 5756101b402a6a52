// The real binary under address-space limits, from where it cannot even be
// loaded to where its run completes: every run that starts either completes
// with the right files, or reports that memory ran out and ends with
// status 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <string>

#include "tests/binary_run.h"
#include "tests/expected_text.h"

namespace qvd4ren::testing {
namespace {

constexpr std::uint64_t kPage = 4096;

enum class Outcome {
  kNotStarted,     // the loader or a preloaded library gave up before main
  kStartupReport,  // Out of memory before the banner
  kRunReport,      // a report of 14 or 7 after the banner
  kCompleted,      // the screens written, status 0
  kBroken,         // anything else
};

struct Limited {
  Outcome outcome;
  std::string failure;  // for kBroken: what broke the rules
};

// Today's date text on the local clock.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  (void)std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

// One run under `limit` bytes of address space, and what the rules say of
// it. On the real clock, as faketime's library needs memory of its own at
// start and would end the process in just the band where the tool starts
// short of memory. Any date from 01-20-1997 on gives the end-of-term
// screen; a run across midnight may show either day.
Limited RunUnder(std::uint64_t limit) {
  TempDir dir;
  const std::string before = Today();
  const RunResult run = RunTool(
      dir, {.date = "", .address_space_limit = limit, .capture_errors = true});
  const std::string after = Today();
  const std::string ansi = dir.Read("WELCOME.ANS");
  const std::string plain = dir.Read("WELCOME.MSG");
  // Whether both files are `fits` of the screen of either day.
  auto screens = [&](bool (*fits)(const std::string&, const std::string&)) {
    for (const std::string& day : {before, after}) {
      if (fits(ansi, TermEndedAnsi(day)) && fits(plain, TermEndedPlain(day))) {
        return true;
      }
    }
    return false;
  };
  const std::string at = " under --as=" + std::to_string(limit);
  // The tool itself never writes to standard error, and always writes to
  // standard output before it ends.
  if (run.output.empty() && !run.errors.empty() && !run.signalled &&
      run.status != 0) {
    return {Outcome::kNotStarted, ""};
  }
  if (run.output == "\r\nOut of memory\r\n" && run.status == 1) {
    if (dir.Exists("WELCOME.ANS") || dir.Exists("WELCOME.MSG")) {
      return {Outcome::kBroken, "a file was made" + at};
    }
    return {Outcome::kStartupReport, ""};
  }
  const std::string banner = ConsoleBanner();
  if (run.status == 0 && run.output == banner &&
      screens([](const std::string& file, const std::string& screen) {
        return file == screen;
      })) {
    return {Outcome::kCompleted, ""};
  }
  const std::regex report(ReportPattern("Out of string space|Out of memory"));
  if (run.status == 1 && run.output.starts_with(banner) &&
      std::regex_match(run.output.substr(banner.size()), report)) {
    // What was written before memory ran out, or no file yet.
    if (!screens([](const std::string& file, const std::string& screen) {
          return file == "<missing>" || screen.starts_with(file);
        })) {
      return {Outcome::kBroken, "a file is cut wrong" + at};
    }
    return {Outcome::kRunReport, ""};
  }
  return {Outcome::kBroken, "status " + std::to_string(run.status) + at +
                                ", output \"" + run.output.substr(0, 200) +
                                "\", errors \"" + run.errors + "\""};
}

// The smallest limit in pages in (low, high] for which `holds` is true,
// given that it is false at `low` and true at `high`.
std::uint64_t FirstPage(std::uint64_t low, std::uint64_t high,
                        const std::function<bool(std::uint64_t)>& holds) {
  while (high - low > 1) {
    const std::uint64_t middle = low + (high - low) / 2;
    (holds(middle * kPage) ? high : low) = middle;
  }
  return high;
}

TEST(MemoryLimit, EveryRunThatStartsCompletesOrReportsOutOfMemory) {
  if (UnderWine()) GTEST_SKIP() << "wine does not keep to address-space limits";
  if (UnderQemu()) {
    GTEST_SKIP() << "the limit would be qemu's, whose own reservations at "
                    "start decide where a run starts";
  }
  if (QVD4REN_SANITIZED) {
    GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory at "
                    "start, so no address-space limit lets it run at all";
  }
  // Ends far apart: no program starts in one megabyte, and the run needs a
  // small part of a gigabyte.
  constexpr std::uint64_t kLow = (1U << 20) / kPage;
  constexpr std::uint64_t kHigh = (1U << 30) / kPage;
  ASSERT_EQ(RunUnder(kLow * kPage).outcome, Outcome::kNotStarted);
  const Limited unlimited = RunUnder(kHigh * kPage);
  ASSERT_EQ(unlimited.outcome, Outcome::kCompleted) << unlimited.failure;

  const std::uint64_t starts = FirstPage(kLow, kHigh, [](std::uint64_t limit) {
    return RunUnder(limit).outcome != Outcome::kNotStarted;
  });
  const std::uint64_t completes =
      FirstPage(starts - 1, kHigh, [](std::uint64_t limit) {
        return RunUnder(limit).outcome == Outcome::kCompleted;
      });

  // Every page from a little below the first start to a little above the
  // first complete run.
  std::map<Outcome, int> counts;
  for (std::uint64_t page = starts - 8; page <= completes + 8; ++page) {
    const Limited limited = RunUnder(page * kPage);
    EXPECT_NE(limited.outcome, Outcome::kBroken) << limited.failure;
    ++counts[limited.outcome];
  }
  std::cout << "[          ] address-space limits from " << (starts - 8) * kPage
            << " to " << (completes + 8) * kPage << ": "
            << counts[Outcome::kNotStarted] << " not started, "
            << counts[Outcome::kStartupReport] << " start-up reports, "
            << counts[Outcome::kRunReport] << " run reports, "
            << counts[Outcome::kCompleted] << " complete\n";
  // Between starting and completing lies a band where memory runs short.
  EXPECT_GT(counts[Outcome::kStartupReport] + counts[Outcome::kRunReport], 0);
}

}  // namespace
}  // namespace qvd4ren::testing
