// The DOS program, QVD4REN.COM, under a headless DOSBox: the screens of
// the same dates as the other builds, byte for byte; its failures, on host
// directories and on small FAT images; the DOS versions it refuses; the
// DOS 2 ways it takes on DOS 2.10. Each suite runs its DOSBox sessions
// once, side by side, before its tests look at what they left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/binary_run.h"
#include "tests/dosbox_session.h"
#include "tests/expected_text.h"
#include "tests/screen_dates.h"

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
}

INSTANTIATE_TEST_SUITE_P(Dates, DosNormalScreen,
                         ::testing::ValuesIn(NormalDates()));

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
                         ::testing::ValuesIn(NoticeDates()));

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
  const std::string& path() const { return path_; }
  // Copies host files in.
  void Copy(const std::vector<std::string>& files) const {
    std::vector<std::string> command = {"mcopy", "-i", path_};
    command.insert(command.end(), files.begin(), files.end());
    command.emplace_back("::");
    Expect(command);
  }
  // A file of the image; "<missing>" if there is none.
  std::string Read(const std::string& name) const {
    const std::string copy = dir_ / ("copy-" + name);
    if (RunCommand({"mcopy", "-n", "-i", path_, "::" + name, copy}) != 0) {
      return "<missing>";
    }
    return dir_.Read("copy-" + name);
  }
  const TempDir& dir() const { return dir_; }

 private:
  static void Expect(const std::vector<std::string>& command) {
    ASSERT_EQ(RunCommand(command), 0) << command.front();
  }
  TempDir dir_;
  std::string path_;
};

// A failed run: the banner, then one report of `message` for each entry,
// with a location, and exit status 1.
void ExpectReports(const DosBoxSession::Step& step,
                   const std::vector<std::string>& messages) {
  EXPECT_EQ(step.status, 1);
  const std::string banner = ConsoleBanner();
  ASSERT_TRUE(step.output.starts_with(banner)) << step.output;
  std::string pattern;
  for (const std::string& message : messages) pattern += ReportPattern(message);
  EXPECT_TRUE(
      std::regex_match(step.output.substr(banner.size()), std::regex(pattern)))
      << step.output.substr(banner.size());
}

// Everything else in one session, as nobody, so that DOSBox meets the
// read-only file as the system would show it.
class DosBoxFailures : public ::testing::Test {
 protected:
  struct Session {
    DosBoxSession dosbox{{.unprivileged = true}};
    TempDir ansi_directory, plain_directory, read_only, versions, dos2,
        dos2_failure;
    FloppyImage full, no_entry;
    std::size_t ansi_directory_step = 0, again_step = 0, plain_step = 0,
                read_only_step = 0, full_step = 0, no_entry_step = 0,
                dos1_step = 0, dos2_step = 0, dos210_step = 0,
                dos210_failure_step = 0;
  };

  static void SetUpTestSuite() {
    session_ = new Session();
    Session& s = *session_;
    DosBoxSession& dosbox = s.dosbox;

    fs::create_directory(s.ansi_directory / "WELCOME.ANS");
    dosbox.Mount('C', s.ansi_directory.path());
    s.ansi_directory_step = dosbox.Run('C', kTool);
    s.again_step = dosbox.Run('C', kTool);

    s.plain_directory.Write("WELCOME.ANS", "the screen of yesterday");
    fs::create_directory(s.plain_directory / "WELCOME.MSG");
    dosbox.Mount('E', s.plain_directory.path());
    s.plain_step = dosbox.Run('E', kTool);

    s.read_only.Write("WELCOME.ANS", "read-only screen");
    fs::permissions(s.read_only / "WELCOME.ANS", fs::perms::owner_read |
                                                     fs::perms::group_read |
                                                     fs::perms::others_read);
    dosbox.Mount('F', s.read_only.path());
    s.read_only_step = dosbox.Run('F', kTool);

    // 1024 bytes free: two clusters of 512.
    s.full.dir().Write("FILL", std::string(159232, '#'));
    s.full.Copy({s.full.dir() / "FILL"});
    dosbox.MountImage('G', s.full.path());
    s.full_step = dosbox.Run('G', kTool);

    // Every one of the 64 entries of the root directory taken.
    std::vector<std::string> entries;
    for (int i = 0; i < 64; ++i) {
      const std::string name = "F" + std::to_string(i);
      s.no_entry.dir().Write(name, "x");
      entries.push_back(s.no_entry.dir() / name);
    }
    s.no_entry.Copy(entries);
    dosbox.MountImage('H', s.no_entry.path());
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

DosBoxFailures::Session* DosBoxFailures::session_ = nullptr;

TEST_F(DosBoxFailures, AnsiFileIsADirectory) {
  ExpectReports(Step(session_->ansi_directory_step),
                {"Path/File access error"});
  EXPECT_FALSE(session_->ansi_directory.Exists("WELCOME.MSG"));
}

TEST_F(DosBoxFailures, TheReportIsTheLinuxBuildsAndTheSameEveryTime) {
  TempDir dir;
  fs::create_directory(dir / "WELCOME.ANS");
  const RunResult linux_run = RunTool(dir);
  EXPECT_EQ(Step(session_->ansi_directory_step).output, linux_run.output);
  EXPECT_EQ(Step(session_->again_step).output, linux_run.output);
}

TEST_F(DosBoxFailures, PlainFileIsADirectoryAndTheAnsiFileIsLeftEmpty) {
  ExpectReports(Step(session_->plain_step), {"Path/File access error"});
  EXPECT_EQ(session_->plain_directory.Read("WELCOME.ANS"), "");
}

TEST_F(DosBoxFailures, AReadOnlyAnsiFileIsLeftAlone) {
  ExpectReports(Step(session_->read_only_step), {"Path/File access error"});
  EXPECT_EQ(session_->read_only.Read("WELCOME.ANS"), "read-only screen");
  EXPECT_FALSE(session_->read_only.Exists("WELCOME.MSG"));
}

TEST_F(DosBoxFailures, AFullDiskKeepsWhatItTookAndFailsBothFiles) {
  // The third piece of 512 bytes of WELCOME.ANS finds no room, and so does
  // WELCOME.MSG's first, at its close.
  ExpectReports(Step(session_->full_step), {"Disk full", "Disk full"});
  EXPECT_EQ(session_->full.Read("WELCOME.ANS"),
            NormalAnsi(June4th1994()).substr(0, 1024));
  EXPECT_EQ(session_->full.Read("WELCOME.MSG"), "");
}

TEST_F(DosBoxFailures, NoRoomInTheDirectoryIsTooManyFiles) {
  ExpectReports(Step(session_->no_entry_step), {"Too many files"});
  EXPECT_EQ(session_->no_entry.Read("WELCOME.ANS"), "<missing>");
}

TEST_F(DosBoxFailures, DosOneEndsAtOnceWithNothingShown) {
  EXPECT_EQ(Step(session_->dos1_step).output, "");
  EXPECT_EQ(Step(session_->dos1_step).status, 0);
  EXPECT_TRUE(fs::is_empty(session_->versions.path()));
}

TEST_F(DosBoxFailures, DosBeforeTwoTenIsRefused) {
  EXPECT_EQ(Step(session_->dos2_step).output,
            "\r\nRequires DOS 2.10 or later\r\n");
  EXPECT_EQ(Step(session_->dos2_step).status, 1);
  EXPECT_TRUE(fs::is_empty(session_->versions.path()));
}

TEST_F(DosBoxFailures, DosTwoTenWritesTheScreens) {
  const DosBoxSession::Step& run = Step(session_->dos210_step);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ConsoleBanner());
  EXPECT_EQ(session_->dos2.Read("WELCOME.ANS"), NormalAnsi(June4th1994()));
  EXPECT_EQ(session_->dos2.Read("WELCOME.MSG"), NormalPlain(June4th1994()));
}

TEST_F(DosBoxFailures, DosTwoTenReportsAsLaterVersionsDo) {
  EXPECT_EQ(Step(session_->dos210_failure_step).output,
            Step(session_->ansi_directory_step).output);
  EXPECT_EQ(Step(session_->dos210_failure_step).status, 1);
}

TEST(DosBox, TheKeyPrompt) {
  GTEST_SKIP() << "a headless DOSBox takes no keys, and its console shows "
                  "only through a redirection, which is not interactive: "
                  "the key prompt cannot be reached";
}

}  // namespace
}  // namespace qvd4ren::testing
