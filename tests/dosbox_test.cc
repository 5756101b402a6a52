// The DOS program, QVD4REN.COM, under a headless DOSBox, in what only
// DOSBox's ways show, beside the table of cases that it runs as FreeDOS
// does (tests/dosbox_runner.cc): a host file that no one may write; the
// key prompt, with keys put into the BIOS keyboard buffer before the run,
// as typed ahead, and as the tool waits; the break setting put back; the
// critical-error handler, which DOSBox never calls; and the reading of
// date fields against the written values and the Linux build's, and of
// dates a run cannot count. Each case starts a DOSBox session of its own,
// so that CTest runs each on its own and shows one that skips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/date2julian.h"
#include "calendar/field_value.h"
#include "host/fake/fake_env.h"
#include "output/line_writer.h"
#include "tests/date_reading_cases.h"

#include "tests/binary_run.h"
#include "tests/case_name.h"
#include "tests/dos_board.h"
#include "tests/dos_build.h"
#include "tests/dos_cases.h"
#include "tests/dosbox_session.h"
#include "tests/expect_failure.h"
#include "tests/expected_text.h"
#include "tests/test_files.h"

namespace qvd4ren::testing {
namespace {

namespace fs = std::filesystem;

// A failed run: the banner, then one report for each entry, of its message
// at its call site, and exit status 1.
void ExpectReports(
    const DosBoxSession::Step& step,
    const std::vector<std::pair<std::string, CallSite>>& reports) {
  EXPECT_EQ(step.status, 1);
  std::string expected = ConsoleBanner();
  for (const auto& [message, site] : reports) expected += Report(message, site);
  EXPECT_EQ(step.output, expected);
}

// A date text or a field, as READDATE.COM reads it.
struct Reading {
  char kind;  // 'D' a date text, 'F' a field, 'R' a date text as a run
              // takes it
  std::string text;
  // Of a case written out by hand: the field's value, or the date's day
  // number, as written there. The rest is held to the Linux build.
  std::optional<std::string> written{};
};

// What the unit tests read, with their values, the fuzzer's corpus, and
// fields and dates made up to lie near the edges: blanks, signs, points,
// exponents, halves.
std::vector<Reading> Readings() {
  std::vector<Reading> readings;
  std::vector<fs::path> corpus;
  for (const auto& entry : fs::directory_iterator(QVD4REN_DATE_CORPUS)) {
    corpus.push_back(entry.path());
  }
  std::sort(corpus.begin(), corpus.end());
  for (const fs::path& path : corpus) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
    readings.push_back({'D', text});
    readings.push_back({'F', text});
  }
  for (const auto& group :
       {FieldDigits(), FieldBlanksAnywhere(), FieldSignsAndPoints(),
        FieldExponents(), FieldTiesToEven(), FieldNearestDoubleFirst(),
        FieldTheRestIsIgnored()}) {
    for (const FieldCase& c : group) {
      readings.push_back({'F', c.text, std::to_string(c.value)});
    }
  }
  for (const std::string& text : FieldOverflows()) {
    // A run reads ten characters; the program has a segment of memory.
    if (text.size() <= 4000) readings.push_back({'F', text, "overflow"});
  }
  for (const auto& group :
       {ReferenceDates(), WorkedValues(), UncheckedFields()}) {
    for (const DayNumberCase& c : group) {
      readings.push_back({'D', c.date, std::to_string(c.day_number)});
    }
  }
  // The same ones on every run.
  // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp)
  std::mt19937 random(19940604);
  auto upto = [&](int most) {
    return std::uniform_int_distribution<int>(0, most)(random);
  };
  auto pick = [&](std::string_view from) {
    return from[static_cast<std::size_t>(
        upto(static_cast<int>(from.size()) - 1))];
  };
  for (int i = 0; i < 1500; ++i) {
    std::string field;
    for (int k = upto(20); k > 0; --k) field += pick("0123456789.+-EeDd \t5x");
    readings.push_back({'F', field});
  }
  for (int i = 0; i < 1500; ++i) {
    std::string field = upto(3) == 0 ? std::string(1, pick("+- ")) : "";
    field += std::to_string(upto(40000)) + ".";
    const std::string tail =
        pick("45") +
        std::string(static_cast<std::size_t>(upto(25)), pick("9011"));
    field += tail;
    if (upto(3) == 0) field += pick("EeDd") + std::to_string(upto(12) - 6);
    readings.push_back({'F', field});
  }
  for (int i = 0; i < 500; ++i) {
    std::string date;
    for (int k = 0; k < 10; ++k) {
      date += k == 2 || k == 5 ? pick("-/ .") : pick("0123456789");
    }
    if (upto(4) == 0) date += pick(".E5 ");
    readings.push_back({'D', date});
  }
  return readings;
}

// The records of READDATE.COM's input.
std::string Records(const std::vector<Reading>& readings) {
  std::string records;
  for (const Reading& reading : readings) {
    records += reading.kind;
    records += static_cast<char>(reading.text.size() & 0xFFU);
    records += static_cast<char>(reading.text.size() >> 8U);
    records += reading.text;
  }
  return records;
}

// What the Linux build reads.
std::string LinuxReading(const Reading& reading) {
  auto shown = [](std::optional<std::int16_t> value) {
    return value ? std::to_string(*value) : std::string("overflow");
  };
  if (reading.kind == 'F') return shown(ReadFieldValue(reading.text));
  const std::string_view date = reading.text;
  auto field = [&](std::size_t start, std::size_t length) {
    return start < date.size() ? date.substr(start, length)
                               : std::string_view();
  };
  const std::optional<std::int16_t> fields[] = {
      ReadFieldValue(field(0, 2)), ReadFieldValue(field(3, 2)),
      ReadFieldValue(field(6, 32767))};
  std::string line;
  for (const auto& value : fields) line += shown(value) + " ";
  if (fields[0] && fields[1] && fields[2] && *fields[2] >= 1583) {
    FakeEnv env;
    LineWriter writer(env);
    line += std::to_string(Date2Julian(date, writer));
  }
  return line;
}

// The line READDATE.COM must write: the value written by hand, where there
// is one, else what the Linux build reads.
std::string ExpectedReading(const Reading& reading) {
  if (!reading.written) return LinuxReading(reading);
  if (reading.kind == 'F') return *reading.written;
  const std::string linux_line = LinuxReading(reading);
  return linux_line.substr(0, linux_line.rfind(' ') + 1) + *reading.written;
}

// A case with a DOSBox session of its own, as nobody, so that DOSBox meets
// a read-only file as the system would show it.
class DosBoxCase : public ::testing::Test {
 protected:
  void SetUp() override { SkipWithoutDosBuild(); }
  void RunDosBox() { RunSessions({&dosbox_}); }
  [[nodiscard]] const DosBoxSession::Step& Step(std::size_t index) const {
    return dosbox_.step(index);
  }

  DosBoxSession dosbox_{{.unprivileged = true}};
};

// ---------------------------------------------------------------------------
// A host file that no one may write, which DOSBox shows as read-only, at
// each DOS version whose ways differ (as the table's cases are run).

class DosAtVersion : public DosBoxCase,
                     public ::testing::WithParamInterface<DosVersion> {
 protected:
  void SetUp() override {
    DosBoxCase::SetUp();
    dosbox_.Command("ver set " + std::to_string(GetParam().major) + " " +
                    std::to_string(GetParam().minor));
  }
};

TEST_P(DosAtVersion, AReadOnlyHostFileIsLeftAlone) {
  TempDir board;
  board.WriteReadOnly("WELCOME.ANS", "read-only screen");
  ASSERT_EQ(ReadFile(board / "WELCOME.ANS"), "read-only screen");
  dosbox_.Mount('C', board.path());
  const std::size_t step = dosbox_.Run('C', kDosTool);
  RunDosBox();
  ExpectReports(Step(step), {{"Path/File access error", kOpenAnsi}});
  EXPECT_EQ(ReadFile(board / "WELCOME.ANS"), "read-only screen");
  EXPECT_FALSE(board.Exists("WELCOME.MSG"));
}

INSTANTIATE_TEST_SUITE_P(Versions, DosAtVersion,
                         ::testing::Values(DosVersion{2, 10}, DosVersion{3, 30},
                                           DosVersion{5, 0}),
                         CaseName());

// ---------------------------------------------------------------------------
// The key prompt, after a failure with the console as standard input and
// output: KEYS.COM puts keys into the BIOS keyboard buffer, some before the
// run, as typed ahead, and some as the tool waits for its key; the screen
// is read back from video memory, and so are the keys left. (One key that
// ends it is among the table's cases.)

struct KeyCase {
  const char* name;
  // KEYS.COM's keys: scan code and character, as the BIOS keeps them.
  const char* typed_ahead;
  const char* pressed;  // as the tool waits, each before a 'b' (3062)
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

constexpr KeyCase kKeyCases[] = {
    {"AnExtendedKeyIsReadWhole", "", "3B00"},     // F1: 00h, 3Bh
    {"ControlCIsAKey", "", "2E03"},               // Ctrl-C
    {"TypeAheadIsDropped", "2D78 4800", "1E61"},  // x and Up, then a
};

class DosKeyPrompt : public DosBoxCase,
                     public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DosKeyPrompt, TakesOneKeyReadWholeAfterDroppingTheTypeAhead) {
  const KeyCase& c = GetParam();
  TempDir board;
  fs::create_directory(board / "WELCOME.ANS");
  dosbox_.Mount('C', board.path());
  dosbox_.Run('C', "KEYS.COM",
              std::string(c.typed_ahead) + " / " + c.pressed + " 3062");
  dosbox_.Command("cls");
  const std::size_t run =
      dosbox_.Run('C', kDosTool, "", DosBoxSession::Output::kConsole);
  const std::size_t left = dosbox_.Run('C', "KEYS.COM", "LEFT");
  const std::size_t screen = dosbox_.Run('C', "SCREEN.COM");
  RunDosBox();
  EXPECT_EQ(Step(run).status, 1);
  EXPECT_EQ(Step(left).output, "62 \r\n");
  EXPECT_EQ(Step(screen).output,
            ScreenOf(ConsoleBanner() +
                     Report("Path/File access error", kOpenAnsi) + kKeyPrompt));
}

INSTANTIATE_TEST_SUITE_P(Keys, DosKeyPrompt, ::testing::ValuesIn(kKeyCases),
                         CaseName());

// ---------------------------------------------------------------------------
// One DOS version, or none that matters.

class DosBox : public DosBoxCase {};

// After a normal end, a run error and a start-up error, whether it was on
// or off.
TEST_F(DosBox, TheBreakSettingIsPutBackAtEveryEnd) {
  TempDir board;
  fs::create_directory(board / "FAILS");
  fs::create_directory(board / "FAILS/WELCOME.ANS");
  dosbox_.Mount('C', board.path());
  const std::string tool = dosbox_.Program(kDosTool);
  // The setting before the runs of each kind and after each.
  std::vector<std::pair<std::size_t, std::size_t>> steps;
  for (const char* setting : {"ON", "OFF"}) {
    for (const char* run : {"normal", "failure", "refused"}) {
      const std::size_t before = dosbox_.Run('C', "BRKCHK.COM", setting);
      if (std::string_view(run) == "failure") dosbox_.Command("cd FAILS");
      if (std::string_view(run) == "refused") dosbox_.Command("ver set 2 0");
      dosbox_.Command(tool + " > NUL");
      dosbox_.Command("ver set 5 0");
      steps.emplace_back(before, dosbox_.Run('C', "BRKCHK.COM"));
    }
  }
  RunDosBox();
  ASSERT_EQ(steps.size(), 6U);
  for (std::size_t i = 0; i < 6; ++i) {
    const auto [before, after] = steps[i];
    const std::string setting = i < 3 ? "break on\r\n" : "break off\r\n";
    EXPECT_EQ(Step(before).output, setting) << i;
    EXPECT_EQ(Step(after).output, setting) << i;
  }
  EXPECT_EQ(ReadFile(board / "WELCOME.MSG"), NormalPlain(June4th1994()));
}

TEST_F(DosBox, TheCriticalErrorHandlerFailsTheCallEveryWay) {
  TempDir board;
  dosbox_.Mount('C', board.path());
  const std::size_t step = dosbox_.Run('C', "CRITCHK.COM");
  RunDosBox();
  EXPECT_EQ(Step(step).output,
            "fail offered: ok\r\nfail not offered: ok\r\nDOS 2: ok\r\n");
}

TEST_F(DosBox, DatesAndFieldsReadAsWrittenAndAsOnLinux) {
  const std::vector<Reading> readings = Readings();
  TempDir board;
  dosbox_.Mount('C', board.path());
  dosbox_.AddFile("DATES.IN", Records(readings));
  const std::size_t step = dosbox_.Run('C', "READDATE.COM", "< D:\\DATES.IN");
  RunDosBox();
  std::istringstream lines(Step(step).output);
  std::size_t mismatches = 0;
  std::size_t read = 0;
  for (std::string line; std::getline(lines, line); ++read) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ASSERT_LT(read, readings.size()) << "more lines than records";
    const std::string expected = ExpectedReading(readings[read]);
    if (line != expected && ++mismatches <= 10) {
      ADD_FAILURE() << readings[read].kind << " \""
                    << readings[read].text.substr(0, 60) << "\": DOS " << line
                    << ", expected " << expected
                    << (readings[read].written ? " (written)" : " (Linux)");
    }
  }
  EXPECT_EQ(read, readings.size());
  EXPECT_EQ(mismatches, 0U);
}

// The date READDATE.COM reads as a run takes it.
inline constexpr CallSite kReadAsARun{"tests/dos/date_reading_check.cc", 0x14B6,
                                      "Date2Julian(run_date, writer)"};

// A date that a run cannot count ends it as the texts say: a year below
// 1583 with its line and status 0, a year beyond 16 bits with the report of
// Overflow at the call that read it and status 1. Each ends READDATE.COM's
// run, so each is a run of its own; a date it can count is read on.
TEST_F(DosBox, DatesARunCannotCountEndItAsTheTextsSay) {
  TempDir board;
  dosbox_.Mount('C', board.path());
  struct Ending {
    std::string date;
    std::string output;
    int status;
    std::size_t step = 0;
  };
  std::vector<Ending> endings = {{"06-04-1994", "2449508\r\n", 0}};
  for (const char* date : YearFloorDates()) {
    endings.push_back({date, "Date2Julian:  Year is less than 1583\r\n", 0});
  }
  for (const char* date : OverflowDates()) {
    endings.push_back({date, Report("Overflow", kReadAsARun), 1});
  }
  for (std::size_t i = 0; i < endings.size(); ++i) {
    const std::string input = "RUN" + std::to_string(i) + ".IN";
    dosbox_.AddFile(input, Records({{'R', endings[i].date}}));
    endings[i].step = dosbox_.Run('C', "READDATE.COM", "< D:\\" + input);
  }
  RunDosBox();
  for (const Ending& ending : endings) {
    EXPECT_EQ(Step(ending.step).output, ending.output) << ending.date;
    EXPECT_EQ(Step(ending.step).status, ending.status) << ending.date;
  }
}

}  // namespace
}  // namespace qvd4ren::testing
