// The DOS program, QVD4REN.COM, under a headless DOSBox: the screens of
// the same dates as the other builds, byte for byte; its failures, on host
// directories and on small FAT images; the DOS versions it refuses; the
// DOS 2 ways it takes on DOS 2.10. Each suite runs its DOSBox sessions
// once, side by side, before its tests look at what they left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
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

// The local time of a session for the date text mm-dd-yyyy: noon, since
// DOSBox's clock ticks on from the time it starts with.
std::string NoonOf(const std::string& shown) {
  return shown.substr(6, 4) + "-" + shown.substr(0, 2) + "-" +
         shown.substr(3, 2) + " 12:00:00";
}

// One date: a run in a new directory and one over older, longer screens.
struct DateRun {
  std::unique_ptr<DosBoxSession> session;
  std::unique_ptr<TempDir> fresh, replaced;
  std::size_t fresh_step = 0, replaced_step = 0;
};

DateRun StartDate(const std::string& shown) {
  DateRun run;
  run.session = std::make_unique<DosBoxSession>(
      DosBoxSession::Options{.date = NoonOf(shown)});
  run.fresh = std::make_unique<TempDir>();
  run.replaced = std::make_unique<TempDir>();
  run.replaced->Write("WELCOME.ANS", std::string(20000, '@'));
  run.replaced->Write("WELCOME.MSG", std::string(20000, '@'));
  run.session->Mount('C', run.fresh->path());
  run.session->Mount('E', run.replaced->path());
  run.fresh_step = run.session->Run('C', kTool);
  run.replaced_step = run.session->Run('E', kTool);
  return run;
}

void RunAll(std::vector<DateRun>& runs) {
  std::vector<DosBoxSession*> sessions;
  sessions.reserve(runs.size());
  for (DateRun& run : runs) sessions.push_back(run.session.get());
  RunSessions(sessions);
}

void ExpectScreens(const DateRun& run, const std::string& ansi,
                   const std::string& plain) {
  for (const auto& [dir, step] :
       {std::pair(run.fresh.get(), run.fresh_step),
        std::pair(run.replaced.get(), run.replaced_step)}) {
    const DosBoxSession::Step& result = run.session->step(step);
    EXPECT_EQ(result.status, 0) << run.session->Log();
    EXPECT_EQ(result.output, ConsoleBanner());
    EXPECT_EQ(dir->Read("WELCOME.ANS"), ansi);
    EXPECT_EQ(dir->Read("WELCOME.MSG"), plain);
  }
}

class DosNormalScreen : public ::testing::TestWithParam<NormalDate> {
 protected:
  static void SetUpTestSuite() {
    runs_ = new std::vector<DateRun>();
    for (const NormalDate& d : NormalDates()) {
      runs_->push_back(StartDate(d.counters.shown));
    }
    RunAll(*runs_);
  }
  static void TearDownTestSuite() {
    delete runs_;
    runs_ = nullptr;
  }
  static const DateRun& RunOf(const NormalDate& date) {
    const std::vector<NormalDate> dates = NormalDates();
    for (std::size_t i = 0; i < dates.size(); ++i) {
      if (dates[i].counters.shown == date.counters.shown) return (*runs_)[i];
    }
    throw std::logic_error("no such date");
  }
  static std::vector<DateRun>* runs_;
};

std::vector<DateRun>* DosNormalScreen::runs_ = nullptr;

TEST_P(DosNormalScreen, BothFilesHoldTheTitleAndTheCounters) {
  const NormalDate& d = GetParam();
  ExpectScreens(RunOf(d), NormalAnsi(d.counters), NormalPlain(d.counters));
  EXPECT_TRUE(HasTheTitleTable(RunOf(d).fresh->Read("WELCOME.ANS")));
}

INSTANTIATE_TEST_SUITE_P(Dates, DosNormalScreen,
                         ::testing::ValuesIn(NormalDates()), CaseName());

class DosNoticeScreen : public ::testing::TestWithParam<NoticeDate> {
 protected:
  static void SetUpTestSuite() {
    runs_ = new std::vector<DateRun>();
    for (const NoticeDate& d : NoticeDates()) {
      runs_->push_back(StartDate(d.shown));
    }
    RunAll(*runs_);
  }
  static void TearDownTestSuite() {
    delete runs_;
    runs_ = nullptr;
  }
  static const DateRun& RunOf(const NoticeDate& date) {
    const std::vector<NoticeDate> dates = NoticeDates();
    for (std::size_t i = 0; i < dates.size(); ++i) {
      if (std::string(dates[i].shown) == date.shown) return (*runs_)[i];
    }
    throw std::logic_error("no such date");
  }
  static std::vector<DateRun>* runs_;
};

std::vector<DateRun>* DosNoticeScreen::runs_ = nullptr;

TEST_P(DosNoticeScreen, BothFilesHoldTheNoticeAndNothingElse) {
  const NoticeDate& d = GetParam();
  if (d.term_ended) {
    ExpectScreens(RunOf(d), TermEndedAnsi(d.shown), TermEndedPlain(d.shown));
  } else {
    ExpectScreens(RunOf(d), DateWrong(d.shown), DateWrong(d.shown));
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

// Everything else in one session, as nobody, so that DOSBox meets the
// read-only file as the system would show it.
class DosBox : public ::testing::Test {
 protected:
  struct Session {
    DosBoxSession dosbox{{.unprivileged = true}};
    TempDir ansi_directory, plain_directory, read_only, versions, dos2,
        dos2_failure, breaks, no_input, options, other_words;
    FloppyImage full, no_entry, write_protected, marked_read_only,
        plain_marked_read_only;
    std::size_t ansi_directory_step = 0, again_step = 0, plain_step = 0,
                read_only_step = 0, marked_read_only_step = 0,
                plain_marked_read_only_step = 0, full_step = 0,
                no_entry_step = 0, dos1_step = 0, dos2_step = 0,
                dos210_step = 0, dos210_failure_step = 0, critical_step = 0,
                reading_step = 0, protected_mount_step = 0, protected_step = 0,
                no_input_step = 0;
    // Each option's words and its step, in one directory, and how it
    // looked before.
    std::vector<std::pair<std::string, std::size_t>> option_steps;
    std::string options_before;
    std::size_t other_words_step = 0;
    // The break setting before the runs of each kind and after each.
    std::vector<std::pair<std::size_t, std::size_t>> break_steps;
    std::vector<Reading> readings = Readings();
  };

  static void SetUpTestSuite() {
    session_ = new Session();
    Session& s = *session_;
    DosBoxSession& dosbox = s.dosbox;

    // First, while the current drive is DOSBox's own, which no run can
    // write to, should the image not mount.
    fs::permissions(s.write_protected.Path(), fs::perms::owner_read |
                                                  fs::perms::group_read |
                                                  fs::perms::others_read);
    s.protected_mount_step = dosbox.MountImage('L', s.write_protected.Path());
    s.protected_step = dosbox.Run('L', kTool);

    fs::create_directory(s.ansi_directory / "WELCOME.ANS");
    dosbox.Mount('C', s.ansi_directory.path());
    s.ansi_directory_step = dosbox.Run('C', kTool);
    s.again_step = dosbox.Run('C', kTool);

    s.plain_directory.Write("WELCOME.ANS", "the screen of yesterday");
    fs::permissions(s.plain_directory / "WELCOME.ANS", fs::perms::all);
    fs::create_directory(s.plain_directory / "WELCOME.MSG");
    dosbox.Mount('E', s.plain_directory.path());
    s.plain_step = dosbox.Run('E', kTool);

    s.read_only.Write("WELCOME.ANS", "read-only screen");
    fs::permissions(s.read_only / "WELCOME.ANS", fs::perms::owner_read |
                                                     fs::perms::group_read |
                                                     fs::perms::others_read);
    dosbox.Mount('F', s.read_only.path());
    s.read_only_step = dosbox.Run('F', kTool);

    // The read-only attribute, which DOSBox keeps on a FAT image only, and
    // does not enforce itself.
    s.marked_read_only.Dir().Write("WELCOME.ANS", "read-only screen");
    s.marked_read_only.Copy({s.marked_read_only.Dir() / "WELCOME.ANS"});
    s.marked_read_only.MarkReadOnly("WELCOME.ANS");
    dosbox.MountImage('Q', s.marked_read_only.Path());
    s.marked_read_only_step = dosbox.Run('Q', kTool);
    // And WELCOME.MSG so marked, over yesterday's WELCOME.ANS.
    const FloppyImage& plain = s.plain_marked_read_only;
    plain.Dir().Write("WELCOME.ANS", "the screen of yesterday");
    plain.Dir().Write("WELCOME.MSG", "read-only screen");
    plain.Copy({plain.Dir() / "WELCOME.ANS", plain.Dir() / "WELCOME.MSG"});
    plain.MarkReadOnly("WELCOME.MSG");
    dosbox.MountImage('R', plain.Path());
    s.plain_marked_read_only_step = dosbox.Run('R', kTool);

    // One cluster of 512 bytes free: WELCOME.ANS's second piece finds no
    // room, before anything is written to WELCOME.MSG. (DOSBox 0.74 cannot
    // show a fuller case: with two files growing on a nearly full image it
    // gives one's first cluster to the other, and it takes a first piece
    // it has no cluster for without storing it and says so.)
    s.full.Dir().Write("FILL", std::string(159744, '#'));
    s.full.Copy({s.full.Dir() / "FILL"});
    dosbox.MountImage('G', s.full.Path());
    s.full_step = dosbox.Run('G', kTool);

    // Every one of the 64 entries of the root directory taken.
    std::vector<std::string> entries;
    for (int i = 0; i < 64; ++i) {
      const std::string name = "F" + std::to_string(i);
      s.no_entry.Dir().Write(name, "x");
      entries.push_back(s.no_entry.Dir() / name);
    }
    s.no_entry.Copy(entries);
    dosbox.MountImage('H', s.no_entry.Path());
    s.no_entry_step = dosbox.Run('H', kTool);

    dosbox.Mount('I', s.versions.path());
    dosbox.Command("ver set 1 0");
    s.dos1_step = dosbox.Run('I', kTool);
    dosbox.Command("ver set 2 0");
    s.dos2_step = dosbox.Run('I', kTool);
    dosbox.Command("ver set 2 10");
    dosbox.Mount('J', s.dos2.path());
    s.dos210_step = dosbox.Run('J', kTool);
    fs::create_directory(s.dos2_failure / "WELCOME.ANS");
    dosbox.Mount('K', s.dos2_failure.path());
    s.dos210_failure_step = dosbox.Run('K', kTool);
    dosbox.Command("ver set 5 0");

    // With standard input not the console, the console is not interactive:
    // the report is shown with no key prompt, which would wait for ever.
    fs::create_directory(s.no_input / "WELCOME.ANS");
    dosbox.Mount('M', s.no_input.path());
    s.no_input_step =
        dosbox.Run('M', kTool, "< NUL", DosBoxSession::Output::kConsole);

    // The break setting put back after a normal end, a run error and a
    // start-up error, whether it was on or off.
    fs::create_directory(s.breaks / "FAILS");
    fs::create_directory(s.breaks / "FAILS/WELCOME.ANS");
    dosbox.Mount('N', s.breaks.path());
    for (const char* setting : {"ON", "OFF"}) {
      for (const char* run : {"normal", "failure", "refused"}) {
        const std::size_t before = dosbox.Run('N', "BRKCHK.COM", setting);
        if (std::string_view(run) == "failure") dosbox.Command("cd FAILS");
        if (std::string_view(run) == "refused") dosbox.Command("ver set 2 0");
        dosbox.Command(std::string("D:\\") + kTool + " > NUL");
        dosbox.Command("ver set 5 0");
        s.break_steps.emplace_back(before, dosbox.Run('N', "BRKCHK.COM"));
      }
    }

    // The options, in a directory the runs could write, beside a screen
    // the Sysop made; then words of a board's event line.
    s.options.Write("WELCOME.ANS", "a screen the Sysop made by hand\r\n");
    fs::permissions(s.options / "WELCOME.ANS", fs::perms::all);
    s.options_before = DirectoryState(s.options);
    dosbox.Mount('O', s.options.path());
    for (const char* words : {"/?", "-h", "--help", "--HELP", "  /?  1",
                              "--version", "--Version"}) {
      s.option_steps.emplace_back(words, dosbox.Run('O', kTool, words));
    }
    dosbox.Mount('P', s.other_words.path());
    s.other_words_step = dosbox.Run('P', kTool, "3 /h --helpme");

    s.critical_step = dosbox.Run('C', "CRITCHK.COM");
    dosbox.AddFile("DATES.IN", Records(s.readings));
    s.reading_step = dosbox.Run('C', "READDATE.COM", "< D:\\DATES.IN");

    RunSessions({&dosbox});
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  static const DosBoxSession::Step& Step(std::size_t index) {
    return session_->dosbox.step(index);
  }

  static Session* session_;
};

DosBox::Session* DosBox::session_ = nullptr;

TEST_F(DosBox, AnsiFileIsADirectory) {
  ExpectReports(Step(session_->ansi_directory_step),
                {{"Path/File access error", kOpenAnsi}});
  EXPECT_FALSE(session_->ansi_directory.Exists("WELCOME.MSG"));
}

TEST_F(DosBox, TheReportIsTheLinuxBuildsAndTheSameEveryTime) {
  TempDir dir;
  fs::create_directory(dir / "WELCOME.ANS");
  const RunResult linux_run = RunTool(dir);
  EXPECT_EQ(Step(session_->ansi_directory_step).output, linux_run.output);
  EXPECT_EQ(Step(session_->again_step).output, linux_run.output);
}

TEST_F(DosBox, PlainFileIsADirectoryAndTheAnsiFileKeepsYesterdaysScreen) {
  ExpectReports(Step(session_->plain_step),
                {{"Path/File access error", kOpenPlain}});
  EXPECT_EQ(session_->plain_directory.Read("WELCOME.ANS"),
            "the screen of yesterday");
}

TEST_F(DosBox, AReadOnlyAnsiFileIsLeftAlone) {
  ExpectReports(Step(session_->read_only_step),
                {{"Path/File access error", kOpenAnsi}});
  EXPECT_EQ(session_->read_only.Read("WELCOME.ANS"), "read-only screen");
  EXPECT_FALSE(session_->read_only.Exists("WELCOME.MSG"));
}

TEST_F(DosBox, AnAnsiFileMarkedReadOnlyIsLeftAlone) {
  ExpectReports(Step(session_->marked_read_only_step),
                {{"Path/File access error", kOpenAnsi}});
  EXPECT_EQ(session_->marked_read_only.Read("WELCOME.ANS"), "read-only screen");
  EXPECT_EQ(session_->marked_read_only.Read("WELCOME.MSG"), "<missing>");
}

TEST_F(DosBox, APlainFileMarkedReadOnlyLeavesYesterdaysAnsiScreen) {
  ExpectReports(Step(session_->plain_marked_read_only_step),
                {{"Path/File access error", kOpenPlain}});
  const FloppyImage& plain = session_->plain_marked_read_only;
  EXPECT_EQ(plain.Read("WELCOME.ANS"), "the screen of yesterday");
  EXPECT_EQ(plain.Read("WELCOME.MSG"), "read-only screen");
}

TEST_F(DosBox, AFullDiskKeepsWhatItTook) {
  ExpectReports(Step(session_->full_step), {{"Disk full", kTitleRow}});
  EXPECT_EQ(session_->full.Read("WELCOME.ANS"),
            NormalAnsi(June4th1994()).substr(0, 512));
  EXPECT_EQ(session_->full.Read("WELCOME.MSG"), "");
}

TEST_F(DosBox, NoRoomInTheDirectoryIsTooManyFiles) {
  ExpectReports(Step(session_->no_entry_step), {{"Too many files", kOpenAnsi}});
  EXPECT_EQ(session_->no_entry.Read("WELCOME.ANS"), "<missing>");
}

TEST_F(DosBox, HelpAndVersionPrintTheirTextAndTouchNothing) {
  for (const auto& [words, step] : session_->option_steps) {
    const bool version = words.find("-V") != std::string::npos ||
                         words.find("-v") != std::string::npos;
    EXPECT_EQ(Step(step).status, 0) << words;
    EXPECT_EQ(Step(step).output,
              version ? VersionText(HelpPlatform::kDos, QVD4REN_VERSION, "DOS")
                      : HelpText(HelpPlatform::kDos))
        << words;
  }
  EXPECT_EQ(DirectoryState(session_->options), session_->options_before);
}

TEST_F(DosBox, OtherWordsGiveTheNormalRun) {
  const DosBoxSession::Step& run = Step(session_->other_words_step);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ConsoleBanner());
  EXPECT_EQ(session_->other_words.Read("WELCOME.ANS"),
            NormalAnsi(June4th1994()));
  EXPECT_EQ(session_->other_words.Read("WELCOME.MSG"),
            NormalPlain(June4th1994()));
}

TEST_F(DosBox, DosOneEndsAtOnceWithNothingShown) {
  EXPECT_EQ(Step(session_->dos1_step).output, "");
  EXPECT_EQ(Step(session_->dos1_step).status, 0);
  EXPECT_TRUE(fs::is_empty(session_->versions.path()));
}

TEST_F(DosBox, DosBeforeTwoTenIsRefused) {
  EXPECT_EQ(Step(session_->dos2_step).output,
            "\r\nRequires DOS 2.10 or later\r\n");
  EXPECT_EQ(Step(session_->dos2_step).status, 1);
  EXPECT_TRUE(fs::is_empty(session_->versions.path()));
}

TEST_F(DosBox, DosTwoTenWritesTheScreens) {
  const DosBoxSession::Step& run = Step(session_->dos210_step);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ConsoleBanner());
  EXPECT_EQ(session_->dos2.Read("WELCOME.ANS"), NormalAnsi(June4th1994()));
  EXPECT_EQ(session_->dos2.Read("WELCOME.MSG"), NormalPlain(June4th1994()));
}

TEST_F(DosBox, DosTwoTenReportsAsLaterVersionsDo) {
  EXPECT_EQ(Step(session_->dos210_failure_step).output,
            Step(session_->ansi_directory_step).output);
  EXPECT_EQ(Step(session_->dos210_failure_step).status, 1);
}

TEST_F(DosBox, WithoutTheConsoleAsInputThereIsNoKeyPrompt) {
  EXPECT_EQ(Step(session_->no_input_step).status, 1);
}

TEST_F(DosBox, TheBreakSettingIsPutBackAtEveryEnd) {
  ASSERT_EQ(session_->break_steps.size(), 6U);
  for (std::size_t i = 0; i < 6; ++i) {
    const auto [before, after] = session_->break_steps[i];
    const std::string setting = i < 3 ? "break on\r\n" : "break off\r\n";
    EXPECT_EQ(Step(before).output, setting) << i;
    EXPECT_EQ(Step(after).output, setting) << i;
  }
  EXPECT_EQ(session_->breaks.Read("WELCOME.MSG"), NormalPlain(June4th1994()));
}

TEST_F(DosBox, TheCriticalErrorHandlerFailsTheCallEveryWay) {
  EXPECT_EQ(Step(session_->critical_step).output,
            "fail offered: ok\r\nfail not offered: ok\r\nDOS 2: ok\r\n");
}

TEST_F(DosBox, DatesAndFieldsReadAsWrittenAndAsOnLinux) {
  const std::vector<Reading>& readings = session_->readings;
  std::istringstream lines(Step(session_->reading_step).output);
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
  const std::string said = Step(session_->protected_mount_step).output;
  if (said.find("Can't create drive") != std::string::npos) {
    GTEST_SKIP() << "this DOSBox mounts no image it may not write: " << said;
  }
  ExpectReports(Step(session_->protected_step),
                {{"Permission denied", kOpenAnsi}});
  EXPECT_EQ(session_->write_protected.Read("WELCOME.ANS"), "<missing>");
}

TEST_F(DosBox, TheKeyPrompt) {
  GTEST_SKIP() << "a headless DOSBox takes no keys, and its console shows "
                  "only through a redirection, which is not interactive: "
                  "the key prompt cannot be reached";
}

}  // namespace
}  // namespace qvd4ren::testing
