// The DOS program, QVD4REN.COM, under a headless DOSBox: the screens of
// the same dates as the other builds, byte for byte; its failures, on host
// directories and on small FAT images, at each DOS version whose ways
// differ; the DOS versions it refuses; a race with another node; and the
// key prompt, with keys put into the BIOS keyboard buffer and the screen
// read back from video memory. Each case starts a DOSBox session of its
// own, so that CTest runs each on its own and shows one that skips.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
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
#include "tests/dosbox_session.h"
#include "tests/expect_failure.h"
#include "tests/expected_text.h"
#include "tests/screen_dates.h"
#include "tests/title_table.h"

namespace qvd4ren::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTool = "QVD4REN.COM";

// Skips the test, from its SetUp, where there is no DOS build to test.
void SkipWithoutDosBuild() {
  if (DosBuild().empty() || !fs::exists(DosBuild() + "/" + kTool)) {
    GTEST_SKIP() << "no DOS build: QVD4REN_DOS_BUILD names no directory with "
                 << kTool;
  }
}

// The local time of a session for the date text mm-dd-yyyy: noon, since
// DOSBox's clock ticks on from the time it starts with.
std::string NoonOf(const std::string& shown) {
  return shown.substr(6, 4) + "-" + shown.substr(0, 2) + "-" +
         shown.substr(3, 2) + " 12:00:00";
}

// One date in a session of its own: a run in a new directory and one over
// older, longer screens. WELCOME.ANS of the first run.
std::string ExpectScreensOf(const std::string& shown, const std::string& ansi,
                            const std::string& plain) {
  DosBoxSession session({.date = NoonOf(shown)});
  TempDir fresh;
  TempDir replaced;
  replaced.Write("WELCOME.ANS", std::string(20000, '@'));
  replaced.Write("WELCOME.MSG", std::string(20000, '@'));
  session.Mount('C', fresh.path());
  session.Mount('E', replaced.path());
  const std::size_t fresh_step = session.Run('C', kTool);
  const std::size_t replaced_step = session.Run('E', kTool);
  RunSessions({&session});
  for (const auto& [dir, step] :
       {std::pair(&fresh, fresh_step), std::pair(&replaced, replaced_step)}) {
    const DosBoxSession::Step& result = session.step(step);
    EXPECT_EQ(result.status, 0) << session.Log();
    EXPECT_EQ(result.output, ConsoleBanner());
    EXPECT_EQ(dir->Read("WELCOME.ANS"), ansi);
    EXPECT_EQ(dir->Read("WELCOME.MSG"), plain);
  }
  return fresh.Read("WELCOME.ANS");
}

class DosNormalScreen : public ::testing::TestWithParam<NormalDate> {
 protected:
  void SetUp() override { SkipWithoutDosBuild(); }
};

TEST_P(DosNormalScreen, BothFilesHoldTheTitleAndTheCounters) {
  const NormalDate& d = GetParam();
  EXPECT_TRUE(HasTheTitleTable(ExpectScreensOf(
      d.counters.shown, NormalAnsi(d.counters), NormalPlain(d.counters))));
}

INSTANTIATE_TEST_SUITE_P(Dates, DosNormalScreen,
                         ::testing::ValuesIn(NormalDates()), CaseName());

class DosNoticeScreen : public ::testing::TestWithParam<NoticeDate> {
 protected:
  void SetUp() override { SkipWithoutDosBuild(); }
};

TEST_P(DosNoticeScreen, BothFilesHoldTheNoticeAndNothingElse) {
  const NoticeDate& d = GetParam();
  if (d.term_ended) {
    ExpectScreensOf(d.shown, TermEndedAnsi(d.shown), TermEndedPlain(d.shown));
  } else {
    ExpectScreensOf(d.shown, DateWrong(d.shown), DateWrong(d.shown));
  }
}

INSTANTIATE_TEST_SUITE_P(Dates, DosNoticeScreen,
                         ::testing::ValuesIn(NoticeDates()), CaseName());

// A 160 KB floppy image made with mtools, writable by anyone.
class FloppyImage {
 public:
  FloppyImage() : path_(dir_ / "DISK.IMG") {
    Expect({"mformat", "-C", "-f", "160", "-i", path_, "::"});
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write |
                               fs::perms::group_read | fs::perms::group_write |
                               fs::perms::others_read |
                               fs::perms::others_write);
  }
  [[nodiscard]] const std::string& Path() const { return path_; }
  // Copies host files in.
  void Copy(const std::vector<std::string>& files) const {
    std::vector<std::string> command = {"mcopy", "-i", path_};
    command.insert(command.end(), files.begin(), files.end());
    command.emplace_back("::");
    Expect(command);
  }
  // Gives a file of the image the read-only attribute.
  void MarkReadOnly(const std::string& name) const {
    Expect({"mattrib", "-i", path_, "+r", "::" + name});
  }
  // A file of the image; "<missing>" if there is none.
  [[nodiscard]] std::string Read(const std::string& name) const {
    const std::string copy = dir_ / ("copy-" + name);
    if (RunCommand({"sh", "-c",
                    R"(exec mcopy -n -i "$0" "::$1" "$2" 2>/dev/null)", path_,
                    name, copy}) != 0) {
      return "<missing>";
    }
    return dir_.Read("copy-" + name);
  }
  [[nodiscard]] const TempDir& Dir() const { return dir_; }

 private:
  static void Expect(const std::vector<std::string>& command) {
    ASSERT_EQ(RunCommand(command), 0) << command.front();
  }
  TempDir dir_;
  std::string path_;
};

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
  char kind;  // 'D' a date text, 'F' a field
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
  for (const auto& group : {YearFloorDates(), OverflowDates()}) {
    for (const char* date : group) readings.push_back({'D', date});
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

// What a screen cleared before a run shows of its console output, which
// moves on by CR LF alone and whose lines fit on the screen, as SCREEN.COM
// writes it: each line without its trailing blanks, up to the last one
// that shows anything.
std::string ScreenOf(const std::string& console) {
  std::string screen;
  std::size_t shown = 0;
  std::size_t start = 0;
  while (start < console.size()) {
    std::size_t end = console.find("\r\n", start);
    if (end == std::string::npos) end = console.size();
    std::string line = console.substr(start, end - start);
    line.erase(line.find_last_not_of(' ') + 1);
    screen += line + "\r\n";
    if (!line.empty()) shown = screen.size();
    start = end + 2;
  }
  screen.resize(shown);
  return screen;
}

constexpr const char* kKeyPrompt = "\r\nHit any key to return to system\r\n";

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
// At each DOS version whose ways differ: 2.10, the first the tool runs on,
// with the handle calls alone; 3.30, with create-new, the extended error
// and the true name; 5.0, which DOSBox reports by itself. DOSBox answers
// every call as DOS 5 does whatever the version, so these show that each
// version's way works; the unit tests of DosEnv show what each version
// answers.

struct DosVersion {
  int major;
  int minor;
};

void PrintTo(const DosVersion& version, std::ostream* out) {
  *out << "DOS " << version.major << "." << version.minor / 10
       << version.minor % 10;
}

class DosAtVersion : public DosBoxCase,
                     public ::testing::WithParamInterface<DosVersion> {
 protected:
  void SetUp() override {
    DosBoxCase::SetUp();
    dosbox_.Command("ver set " + std::to_string(GetParam().major) + " " +
                    std::to_string(GetParam().minor));
  }
};

TEST_P(DosAtVersion, WritesTheScreens) {
  TempDir fresh;
  TempDir replaced;
  for (const char* name : {"WELCOME.ANS", "WELCOME.MSG"}) {
    replaced.Write(name, std::string(20000, '@'));
    fs::permissions(replaced / name, fs::perms::all);
  }
  dosbox_.Mount('C', fresh.path());
  dosbox_.Mount('E', replaced.path());
  const std::size_t fresh_step = dosbox_.Run('C', kTool);
  const std::size_t replaced_step = dosbox_.Run('E', kTool);
  RunDosBox();
  for (const auto& [dir, step] :
       {std::pair(&fresh, fresh_step), std::pair(&replaced, replaced_step)}) {
    EXPECT_EQ(Step(step).status, 0) << dosbox_.Log();
    EXPECT_EQ(Step(step).output, ConsoleBanner());
    EXPECT_EQ(dir->Read("WELCOME.ANS"), NormalAnsi(June4th1994()));
    EXPECT_EQ(dir->Read("WELCOME.MSG"), NormalPlain(June4th1994()));
  }
}

TEST_P(DosAtVersion, AnsiFileIsADirectory) {
  TempDir board;
  fs::create_directory(board / "WELCOME.ANS");
  dosbox_.Mount('C', board.path());
  const std::size_t step = dosbox_.Run('C', kTool);
  RunDosBox();
  ExpectReports(Step(step), {{"Path/File access error", kOpenAnsi}});
  EXPECT_FALSE(board.Exists("WELCOME.MSG"));
}

TEST_P(DosAtVersion, PlainFileIsADirectoryAndTheAnsiFileKeepsYesterdaysScreen) {
  TempDir board;
  board.Write("WELCOME.ANS", "the screen of yesterday");
  fs::permissions(board / "WELCOME.ANS", fs::perms::all);
  fs::create_directory(board / "WELCOME.MSG");
  dosbox_.Mount('C', board.path());
  const std::size_t step = dosbox_.Run('C', kTool);
  RunDosBox();
  ExpectReports(Step(step), {{"Path/File access error", kOpenPlain}});
  EXPECT_EQ(board.Read("WELCOME.ANS"), "the screen of yesterday");
}

TEST_P(DosAtVersion, AReadOnlyAnsiFileIsLeftAlone) {
  TempDir board;
  board.WriteReadOnly("WELCOME.ANS", "read-only screen");
  dosbox_.Mount('C', board.path());
  const std::size_t step = dosbox_.Run('C', kTool);
  RunDosBox();
  ExpectReports(Step(step), {{"Path/File access error", kOpenAnsi}});
  EXPECT_EQ(board.Read("WELCOME.ANS"), "read-only screen");
  EXPECT_FALSE(board.Exists("WELCOME.MSG"));
}

// The read-only attribute, which DOSBox keeps on a FAT image only, and
// does not enforce itself.
TEST_P(DosAtVersion, AnAnsiFileMarkedReadOnlyIsLeftAlone) {
  FloppyImage image;
  image.Dir().Write("WELCOME.ANS", "read-only screen");
  image.Copy({image.Dir() / "WELCOME.ANS"});
  image.MarkReadOnly("WELCOME.ANS");
  dosbox_.MountImage('C', image.Path());
  const std::size_t step = dosbox_.Run('C', kTool);
  RunDosBox();
  ExpectReports(Step(step), {{"Path/File access error", kOpenAnsi}});
  EXPECT_EQ(image.Read("WELCOME.ANS"), "read-only screen");
  EXPECT_EQ(image.Read("WELCOME.MSG"), "<missing>");
}

// And WELCOME.MSG so marked, over yesterday's WELCOME.ANS.
TEST_P(DosAtVersion, APlainFileMarkedReadOnlyLeavesYesterdaysAnsiScreen) {
  FloppyImage image;
  image.Dir().Write("WELCOME.ANS", "the screen of yesterday");
  image.Dir().Write("WELCOME.MSG", "read-only screen");
  image.Copy({image.Dir() / "WELCOME.ANS", image.Dir() / "WELCOME.MSG"});
  image.MarkReadOnly("WELCOME.MSG");
  dosbox_.MountImage('C', image.Path());
  const std::size_t step = dosbox_.Run('C', kTool);
  RunDosBox();
  ExpectReports(Step(step), {{"Path/File access error", kOpenPlain}});
  EXPECT_EQ(image.Read("WELCOME.ANS"), "the screen of yesterday");
  EXPECT_EQ(image.Read("WELCOME.MSG"), "read-only screen");
}

// One cluster of 512 bytes free: WELCOME.ANS's second piece finds no room,
// before anything is written to WELCOME.MSG. (DOSBox 0.74 cannot show a
// fuller case: with two files growing on a nearly full image it gives
// one's first cluster to the other, and it takes a first piece it has no
// cluster for without storing it and says so.)
TEST_P(DosAtVersion, AFullDiskKeepsWhatItTook) {
  FloppyImage image;
  image.Dir().Write("FILL", std::string(159744, '#'));
  image.Copy({image.Dir() / "FILL"});
  dosbox_.MountImage('C', image.Path());
  const std::size_t step = dosbox_.Run('C', kTool);
  RunDosBox();
  ExpectReports(Step(step), {{"Disk full", kTitleRow}});
  EXPECT_EQ(image.Read("WELCOME.ANS"),
            NormalAnsi(June4th1994()).substr(0, 512));
  EXPECT_EQ(image.Read("WELCOME.MSG"), "");
}

// Every one of the 64 entries of the root directory taken.
TEST_P(DosAtVersion, NoRoomInTheDirectoryIsTooManyFiles) {
  FloppyImage image;
  std::vector<std::string> entries;
  for (int i = 0; i < 64; ++i) {
    const std::string name = "F" + std::to_string(i);
    image.Dir().Write(name, "x");
    entries.push_back(image.Dir() / name);
  }
  image.Copy(entries);
  dosbox_.MountImage('C', image.Path());
  const std::size_t step = dosbox_.Run('C', kTool);
  RunDosBox();
  ExpectReports(Step(step), {{"Too many files", kOpenAnsi}});
  EXPECT_EQ(image.Read("WELCOME.ANS"), "<missing>");
}

// Two nodes of a board on one drive that run the daily event at the same
// moment. Two DOSBox sessions can share a directory, but cannot be made to
// meet between one's look and its create; so the other node is NODE.COM,
// resident in this session, which makes each file just before the tool's
// create, every time. On DOS 3 and later DOSBox's create-new then answers
// 50h, and the tool opens the file as it stands; DOS 2's create cuts it.
TEST_P(DosAtVersion, AnotherNodesFilesOfAMomentAgoAreWrittenOver) {
  TempDir board;
  dosbox_.Mount('C', board.path());
  dosbox_.Run('C', "NODE.COM");
  const std::size_t step = dosbox_.Run('C', kTool);
  const std::size_t made = dosbox_.Run('C', "NODE.COM", "MADE");
  RunDosBox();
  EXPECT_EQ(Step(step).status, 0) << Step(step).output;
  EXPECT_EQ(Step(step).output, ConsoleBanner());
  EXPECT_EQ(board.Read("WELCOME.ANS"), NormalAnsi(June4th1994()));
  EXPECT_EQ(board.Read("WELCOME.MSG"), NormalPlain(June4th1994()));
  // Both met the other node's.
  EXPECT_EQ(Step(made).output, "2\r\n");
}

INSTANTIATE_TEST_SUITE_P(Versions, DosAtVersion,
                         ::testing::Values(DosVersion{2, 10}, DosVersion{3, 30},
                                           DosVersion{5, 0}),
                         CaseName());

// ---------------------------------------------------------------------------
// The key prompt, after a failure with the console as standard input and
// output: KEYS.COM puts keys into the BIOS keyboard buffer, some before the
// run, as typed ahead, and some as the tool waits for its key; the screen
// is read back from video memory, and so are the keys left.

struct KeyCase {
  const char* name;
  // KEYS.COM's keys: scan code and character, as the BIOS keeps them.
  const char* typed_ahead;
  const char* pressed;  // as the tool waits, each before a 'b' (3062)
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

constexpr KeyCase kKeyCases[] = {
    {"OneKeyEndsIt", "", "1E61"},                 // a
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
      dosbox_.Run('C', kTool, "", DosBoxSession::Output::kConsole);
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

TEST_F(DosBox, TheReportIsTheLinuxBuildsAndTheSameEveryTime) {
  TempDir board;
  fs::create_directory(board / "WELCOME.ANS");
  dosbox_.Mount('C', board.path());
  const std::size_t first = dosbox_.Run('C', kTool);
  const std::size_t again = dosbox_.Run('C', kTool);
  RunDosBox();
  const RunResult linux_run = RunTool(board);
  EXPECT_EQ(Step(first).output, linux_run.output);
  EXPECT_EQ(Step(again).output, linux_run.output);
}

// With standard input not the console, the console is not interactive: the
// report is shown with no key prompt, which would wait for ever.
TEST_F(DosBox, WithoutTheConsoleAsInputThereIsNoKeyPrompt) {
  TempDir board;
  fs::create_directory(board / "WELCOME.ANS");
  dosbox_.Mount('C', board.path());
  dosbox_.Command("cls");
  const std::size_t run =
      dosbox_.Run('C', kTool, "< NUL", DosBoxSession::Output::kConsole);
  const std::size_t screen = dosbox_.Run('C', "SCREEN.COM");
  RunDosBox();
  EXPECT_EQ(Step(run).status, 1);
  EXPECT_EQ(
      Step(screen).output,
      ScreenOf(ConsoleBanner() + Report("Path/File access error", kOpenAnsi)));
}

TEST_F(DosBox, HelpAndVersionPrintTheirTextAndTouchNothing) {
  // In a directory the runs could write, beside a screen the Sysop made.
  TempDir board;
  board.Write("WELCOME.ANS", "a screen the Sysop made by hand\r\n");
  fs::permissions(board / "WELCOME.ANS", fs::perms::all);
  const std::string before = DirectoryState(board);
  dosbox_.Mount('C', board.path());
  std::vector<std::pair<std::string, std::size_t>> steps;
  for (const char* words :
       {"/?", "-h", "--help", "--HELP", "  /?  1", "--version", "--Version"}) {
    steps.emplace_back(words, dosbox_.Run('C', kTool, words));
  }
  RunDosBox();
  for (const auto& [words, step] : steps) {
    const bool version = words.find("-V") != std::string::npos ||
                         words.find("-v") != std::string::npos;
    EXPECT_EQ(Step(step).status, 0) << words;
    EXPECT_EQ(Step(step).output,
              version ? VersionText(HelpPlatform::kDos, QVD4REN_VERSION, "DOS")
                      : HelpText(HelpPlatform::kDos))
        << words;
  }
  EXPECT_EQ(DirectoryState(board), before);
}

// Words of a board's event line.
TEST_F(DosBox, OtherWordsGiveTheNormalRun) {
  TempDir board;
  dosbox_.Mount('C', board.path());
  const std::size_t step = dosbox_.Run('C', kTool, "3 /h --helpme");
  RunDosBox();
  EXPECT_EQ(Step(step).status, 0);
  EXPECT_EQ(Step(step).output, ConsoleBanner());
  EXPECT_EQ(board.Read("WELCOME.ANS"), NormalAnsi(June4th1994()));
  EXPECT_EQ(board.Read("WELCOME.MSG"), NormalPlain(June4th1994()));
}

TEST_F(DosBox, DosOneEndsAtOnceWithNothingShown) {
  TempDir board;
  dosbox_.Mount('C', board.path());
  dosbox_.Command("ver set 1 0");
  const std::size_t step = dosbox_.Run('C', kTool);
  RunDosBox();
  EXPECT_EQ(Step(step).output, "");
  EXPECT_EQ(Step(step).status, 0);
  EXPECT_TRUE(fs::is_empty(board.path()));
}

TEST_F(DosBox, DosBeforeTwoTenIsRefused) {
  TempDir board;
  dosbox_.Mount('C', board.path());
  dosbox_.Command("ver set 2 0");
  const std::size_t step = dosbox_.Run('C', kTool);
  RunDosBox();
  EXPECT_EQ(Step(step).output, "\r\nRequires DOS 2.10 or later\r\n");
  EXPECT_EQ(Step(step).status, 1);
  EXPECT_TRUE(fs::is_empty(board.path()));
}

// After a normal end, a run error and a start-up error, whether it was on
// or off.
TEST_F(DosBox, TheBreakSettingIsPutBackAtEveryEnd) {
  TempDir board;
  fs::create_directory(board / "FAILS");
  fs::create_directory(board / "FAILS/WELCOME.ANS");
  dosbox_.Mount('C', board.path());
  const std::string tool = dosbox_.Program(kTool);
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
  EXPECT_EQ(board.Read("WELCOME.MSG"), NormalPlain(June4th1994()));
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

TEST_F(DosBox, AWriteProtectedDiskIsPermissionDenied) {
  FloppyImage image;
  fs::permissions(image.Path(), fs::perms::owner_read | fs::perms::group_read |
                                    fs::perms::others_read);
  // While the current drive is DOSBox's own, which no run can write to,
  // should the image not mount.
  const std::size_t mount = dosbox_.MountImage('C', image.Path());
  const std::size_t step = dosbox_.Run('C', kTool);
  RunDosBox();
  const std::string said = Step(mount).output;
  if (said.find("Can't create drive") != std::string::npos) {
    GTEST_SKIP() << "this DOSBox mounts no image it may not write: " << said;
  }
  ExpectReports(Step(step), {{"Permission denied", kOpenAnsi}});
  EXPECT_EQ(image.Read("WELCOME.ANS"), "<missing>");
}

}  // namespace
}  // namespace qvd4ren::testing
