// The report addresses that the manual's DIAGNOSTICS table gives, held to
// the reports of the real program: each call on the output files failing
// in turn on each kind of screen, a disk that fills up in the middle of a
// run, and a clock that cannot be read or counted. Every row must be met,
// and every example report in the documents must be a real one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/binary_run.h"
#include "tests/expected_text.h"

namespace qvd4ren::testing {
namespace {

namespace fs = std::filesystem;

std::string SourceFile(const std::string& name) {
  std::ifstream in(fs::path(QVD4REN_SOURCE_DIR) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The documents that quote reports.
constexpr const char* kDocuments[] = {"docs/qvd4ren.1", "README.md",
                                      "docs/README-windows.txt",
                                      "docs/README-dos.txt"};

// A row of a table of addresses: the address, "xxxx" standing for any
// offset, two spaces or more, and what failed, in set words.
struct Row {
  std::string segment;
  std::string offset;
  std::string what;
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.segment << ":" << row.offset << "  " << row.what;
}

std::vector<Row> TableOf(const std::string& text) {
  static const std::regex row("^ *([0-9A-F]{4}):([0-9A-F]{4}|xxxx)  +(\\S.*)$");
  std::vector<Row> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with('\r')) line.pop_back();
    std::smatch found;
    if (std::regex_match(line, found, row)) {
      rows.push_back({found[1], found[2], found[3]});
    }
  }
  return rows;
}

// What failed, in the table's words.
struct Failure {
  std::string step;    // "opening", "writing", "closing", "the clock" or
                       // "the other file"
  std::string file;    // for a step on a file
  std::string screen;  // the run's screen, for writing and closing
};

std::string Describe(const Failure& failure) {
  return failure.step + " " + failure.file +
         (failure.screen.empty() ? "" : ", " + failure.screen);
}

// Whether `row` says what failed.
bool Says(const Row& row, const Failure& failure) {
  const auto has = [&](const std::string& words) {
    return row.what.find(words) != std::string::npos;
  };
  if (failure.step == "the clock") return row.what.starts_with("the clock");
  if (failure.step == "the other file") return has("the other file");
  if (!has(failure.step) || !(has(failure.file) || has("either file"))) {
    return false;
  }
  for (const char* screen : {"the end-of-term screen", "the date-wrong notice",
                             "a day of the term"}) {
    if (has(screen) && failure.screen != screen) return false;
  }
  return true;
}

struct Report {
  std::string message;
  std::string address;
  bool operator<(const Report& other) const {
    return std::tie(message, address) < std::tie(other.message, other.address);
  }
};

std::vector<Report> ReportsIn(const std::string& output) {
  static const std::regex report(
      "\r\n([^\r\n]+) in module QVD4REN  at address ([0-9A-F]{4}:[0-9A-F]{4})"
      "\r\n");
  std::vector<Report> reports;
  for (std::sregex_iterator it(output.begin(), output.end(), report), end;
       it != end; ++it) {
    reports.push_back({(*it)[1], (*it)[2]});
  }
  return reports;
}

// Every report of the runs below, with what failed in each.
struct Seen {
  std::vector<std::pair<Report, Failure>> reports;
  std::string trouble;  // what went wrong on the way, if anything
};

std::vector<std::string> CallsOf(const std::string& date) {
  TempDir dir;
  const TempDir logs;
  const RunResult run =
      RunTool(dir, {.date = date,
                    .environment = {"QVD4REN_CALL_LOG=" + (logs / "calls")},
                    .preload = FaultPreload()});
  std::vector<std::string> calls;
  if (run.status != 0) return calls;
  std::istringstream lines(logs.Read("calls"));
  for (std::string line; std::getline(lines, line);) calls.push_back(line);
  return calls;
}

// What a failure of the counted call `calls[k]` is, in the table's words:
// finding the current directory is part of opening the file opened next.
Failure FailureOf(const std::vector<std::string>& calls, std::size_t k,
                  const std::string& screen) {
  std::string call = calls[k];
  for (std::size_t next = k; call == "getcwd" && next < calls.size(); ++next) {
    if (calls[next].starts_with("open ")) call = calls[next];
  }
  const std::string name = call.substr(call.find(' ') + 1);
  if (call.starts_with("open ") || call.starts_with("fstat ")) {
    return {"opening", name, ""};
  }
  if (call.starts_with("close ")) return {"closing", name, screen};
  return {"writing", name, screen};
}

int ErrorFor(const std::string& call) {
  if (call.starts_with("open ")) return EACCES;
  if (call.starts_with("write ")) return ENOSPC;
  if (call == "getcwd") return ENOENT;
  return EIO;
}

const Seen& RealReports() {
  static const Seen seen = [] {
    Seen all;
    const auto run = [&](const std::string& date,
                         std::vector<std::string> environment,
                         const std::vector<Failure>& failures) {
      TempDir dir;
      const RunResult result =
          RunTool(dir, {.date = date,
                        .environment = std::move(environment),
                        .preload = FaultPreload()});
      const std::vector<Report> reports = ReportsIn(result.output);
      if (result.status != 1 || reports.empty() ||
          reports.size() > failures.size()) {
        all.trouble += "a run on " + date + " for " +
                       Describe(failures.front()) + " ended with " +
                       std::to_string(result.status) + " and " +
                       std::to_string(reports.size()) + " reports\n";
        return;
      }
      for (std::size_t i = 0; i < reports.size(); ++i) {
        all.reports.emplace_back(reports[i], failures[i]);
      }
    };
    struct Screen {
      const char* date;
      const char* name;
    };
    for (const Screen& screen :
         {Screen{"1993-01-20 00:00:01", "a day of the term"},
          Screen{"1994-06-04 12:00:00", "a day of the term"},
          Screen{"1997-01-19 23:59:59", "a day of the term"},
          Screen{"2001-06-04 12:00:00", "the end-of-term screen"},
          Screen{"1992-12-25 12:00:00", "the date-wrong notice"}}) {
      const std::vector<std::string> calls = CallsOf(screen.date);
      if (calls.empty()) {
        all.trouble += "no calls seen on " + std::string(screen.date) + "\n";
      }
      for (std::size_t k = 0; k < calls.size(); ++k) {
        const Failure failure = FailureOf(calls, k, screen.name);
        run(screen.date,
            {"QVD4REN_FAIL_CALL=" + std::to_string(k + 1),
             "QVD4REN_FAIL_ERRNO=" + std::to_string(ErrorFor(calls[k]))},
            {failure});
        // The disk full from this write on: the other file may fail too,
        // as it is closed after the report.
        if (calls[k].starts_with("write ")) {
          run(screen.date, {"QVD4REN_FULL_FROM=" + std::to_string(k + 1)},
              {failure, Failure{"the other file", "", ""}});
        }
      }
    }
    // No local date for the clock's time, and a year beyond a date text.
    for (const char* offset : {"+1e17", "+1e13"}) {
      run(offset, {}, {Failure{"the clock", "", ""}});
    }
    return all;
  }();
  return seen;
}

const Row* RowFor(const std::vector<Row>& table, const std::string& address) {
  const std::string segment = address.substr(0, 4);
  const std::string offset = address.substr(5);
  for (const Row& row : table) {
    if (row.segment == segment && row.offset == offset) return &row;
  }
  for (const Row& row : table) {
    if (row.segment == segment && row.offset == "xxxx") return &row;
  }
  return nullptr;
}

TEST(Diagnostics, TheManualsTableIsWhatTheRealReportsSay) {
  if (UnderWine()) {
    GTEST_SKIP() << "the calls are failed by a preloaded library, which a "
                    "Windows program does not load";
  }
  const std::vector<Row> table = TableOf(SourceFile("docs/qvd4ren.1"));
  ASSERT_GE(table.size(), 10U);
  const Seen& seen = RealReports();
  EXPECT_EQ(seen.trouble, "");
  std::set<const Row*> met;
  // What the table should say, should it be wrong: each address met, and
  // every failure that gave it.
  std::map<std::string, std::set<std::string>> real;
  for (const auto& [report, failure] : seen.reports) {
    real[report.address].insert(Describe(failure));
    const Row* row = RowFor(table, report.address);
    if (row == nullptr) {
      ADD_FAILURE() << report.address << " is in no row; it is "
                    << Describe(failure);
      continue;
    }
    EXPECT_TRUE(Says(*row, failure)) << report.address << " \"" << row->what
                                     << "\" is " << Describe(failure);
    met.insert(row);
  }
  for (const Row& row : table) {
    EXPECT_TRUE(met.contains(&row)) << row.segment << ":" << row.offset << " \""
                                    << row.what << "\" is met by no failure";
  }
  if (HasFailure()) {
    std::string addresses;
    for (const auto& [address, failures] : real) {
      addresses += address;
      for (const std::string& failure : failures) addresses += "; " + failure;
      addresses += "\n";
    }
    ADD_FAILURE() << "the real reports' addresses:\n" << addresses;
  }
}

TEST(Diagnostics, TheReadmesForWindowsAndDosGiveTheManualsTable) {
  const std::vector<Row> manual = TableOf(SourceFile("docs/qvd4ren.1"));
  for (const char* readme :
       {"docs/README-windows.txt", "docs/README-dos.txt"}) {
    EXPECT_EQ(TableOf(SourceFile(readme)), manual) << readme;
  }
}

TEST(Diagnostics, EveryExampleReportInTheDocumentsIsARealOne) {
  if (UnderWine()) {
    GTEST_SKIP() << "the calls are failed by a preloaded library, which a "
                    "Windows program does not load";
  }
  std::set<Report> real;
  for (const auto& [report, failure] : RealReports().reports) {
    real.insert(report);
  }
  static const std::regex example(
      "([A-Z][A-Za-z/ -]*[a-z]) in module QVD4REN  at address "
      "([0-9A-F]{4}:[0-9A-F]{4})");
  for (const char* document : kDocuments) {
    const std::string text = SourceFile(document);
    int examples = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), example), end;
         it != end; ++it, ++examples) {
      const Report quoted{(*it)[1], (*it)[2]};
      EXPECT_TRUE(real.contains(quoted))
          << document << ": " << quoted.message << " at " << quoted.address
          << " is no real report";
    }
    EXPECT_GE(examples, 1) << document << " gives no example report";
  }
}

// On every platform, Windows under wine too: the addresses are the
// portable code's.
TEST(Diagnostics, EachFileThatCannotBeOpenedIsReportedAtItsAddress) {
  const std::vector<Row> table = TableOf(SourceFile("docs/qvd4ren.1"));
  for (const char* name : {"WELCOME.ANS", "WELCOME.MSG"}) {
    TempDir dir;
    fs::create_directory(dir / name);
    const RunResult run = RunTool(dir);
    const std::vector<Report> reports = ReportsIn(run.output);
    ASSERT_EQ(reports.size(), 1U) << run.output;
    const Row* row = RowFor(table, reports.front().address);
    ASSERT_NE(row, nullptr) << reports.front().address;
    EXPECT_TRUE(Says(*row, {"opening", name, ""}))
        << reports.front().address << " \"" << row->what << "\"";
  }
}

}  // namespace
}  // namespace qvd4ren::testing
