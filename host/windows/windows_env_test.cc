#include "host/windows/windows_env.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/fake/fake_env.h"
#include "host/fake/fake_win32.h"
#include "host/fake/recording_judge.h"
#include "output/run.h"
#include "output/startup_checks.h"
#include "tests/expected_text.h"
#include "tests/write_file.h"
#include "welcome/program.h"
#include "welcome/welcome_run.h"

namespace qvd4ren {
namespace {

namespace fs = std::filesystem;

// Each test in a fresh current directory of its own, with a judge that
// lets every file be.
class WindowsFilesTest : public ::testing::Test {
 protected:
  WindowsFilesTest()
      : dir_(fs::temp_directory_path() /
             ("qvd4ren-host-" + std::to_string(GetCurrentProcessId()))),
        previous_(fs::current_path()) {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    fs::current_path(dir_);
    ResetJudging();
  }
  ~WindowsFilesTest() override {
    g_while_judging = nullptr;
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return "<missing>";
    return {std::istreambuf_iterator<char>(in),
            std::istreambuf_iterator<char>()};
  }
  static void Write(const std::string& name, const std::string& bytes) {
    testing::WriteFile(name, bytes);
  }
  // Writes through the result and closes it; the fault if it failed.
  FileFault WriteAndClose(const OpenResult& opened) {
    if (opened.fault == FileFault::kNone) {
      EXPECT_EQ(env_.Write(opened.handle, "new").fault, FileFault::kNone);
      EXPECT_EQ(env_.Close(opened.handle), FileFault::kNone);
    }
    return opened.fault;
  }

  WindowsEnv env_;

 private:
  fs::path dir_;
  fs::path previous_;
};

TEST_F(WindowsFilesTest, ACreateFindingTheNameTakenChangesNothing) {
  // As another run's, made between the look and the create.
  Write("WELCOME.ANS", "another run's");
  EXPECT_EQ(env_.CreateNew("WELCOME.ANS", Judging).fault, FileFault::kExists);
  EXPECT_EQ(Read("WELCOME.ANS"), "another run's");
  fs::create_directory("WELCOME.MSG");
  EXPECT_EQ(env_.CreateNew("WELCOME.MSG", Judging).fault, FileFault::kExists);
}

TEST_F(WindowsFilesTest, TwoRunsMayHoldOneFileAtOnce) {
  Write("WELCOME.ANS", "another run's");
  const OpenResult first = env_.OpenExisting("WELCOME.ANS", Judging);
  ASSERT_EQ(first.fault, FileFault::kNone);
  const OpenResult again = env_.OpenExisting("WELCOME.ANS", Judging);
  ASSERT_EQ(again.fault, FileFault::kNone);
  EXPECT_EQ(again.id, first.id);
  EXPECT_EQ(env_.Close(again.handle), FileFault::kNone);
  EXPECT_EQ(env_.Close(first.handle), FileFault::kNone);
  EXPECT_EQ(Read("WELCOME.ANS"), "another run's");
}

TEST_F(WindowsFilesTest, TheJudgeSeesWhatStandsThereBeforeAnythingIsOpened) {
  using Kind = FileFacts::Kind;
  Write("plain", "x");
  Write("frozen", "x");
  ASSERT_TRUE(SetFileAttributesW(L"frozen", FILE_ATTRIBUTE_READONLY));
  Write("twice", "x");
  ASSERT_TRUE(CreateHardLinkW(L"twice-again", L"twice", nullptr));
  fs::create_directory("directory");
  const struct {
    const char* name;
    Kind kind;
    std::uint32_t names;
    bool read_only;
  } rows[] = {
      {"plain", Kind::kRegular, 1, false},
      {"frozen", Kind::kRegular, 1, true},
      {"twice", Kind::kRegular, 2, false},
      {"directory", Kind::kDirectory, 1, false},
  };
  g_verdict = FileFault::kAccessDenied;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    g_judged.clear();
    EXPECT_EQ(env_.OpenExisting(row.name, Judging).fault,
              FileFault::kAccessDenied);
    ASSERT_EQ(g_judged.size(), 1U);
    EXPECT_EQ(g_judged[0].kind, row.kind);
    if (row.kind == Kind::kRegular) {
      EXPECT_EQ(g_judged[0].names, row.names);
    }
    EXPECT_EQ(g_judged[0].read_only, row.read_only);
    EXPECT_TRUE(g_judged[0].trusted_owner);
  }
  // Refused, so never opened for writing: a share mode that keeps writers
  // out would not have let the open pass.
  EXPECT_EQ(Read("plain"), "x");
  ASSERT_TRUE(SetFileAttributesW(L"frozen", FILE_ATTRIBUTE_NORMAL));
}

TEST_F(WindowsFilesTest, TheFileOpenedIsTheOneJudged) {
  Write("WELCOME.ANS", "judged");
  Write("other", "not judged");
  // Another file put at the name while the judge looks at the first, which
  // goes to another name.
  g_while_judging = [] {
    ASSERT_TRUE(MoveFileW(L"WELCOME.ANS", L"judged")) << GetLastError();
    ASSERT_TRUE(MoveFileW(L"other", L"WELCOME.ANS")) << GetLastError();
  };
  // Windows opens the very file looked at again; wine opens what stands at
  // its name, which is then found not to be the judged one, to be looked
  // at anew. Either way the file not judged is not written.
  const FileFault fault =
      WriteAndClose(env_.OpenExisting("WELCOME.ANS", Judging));
  EXPECT_EQ(Read("WELCOME.ANS"), "not judged");
  if (fault == FileFault::kNone) {
    EXPECT_EQ(Read("judged"), "newged");  // written over its start
  } else {
    EXPECT_EQ(fault, FileFault::kNotFound);
    EXPECT_EQ(Read("judged"), "judged");
  }
}

// What wine cannot show, through a double of the system's calls: links and
// junctions at a name, a file swapped in a moment, a file that a filter
// keeps. The judge lets every file be that the host lets it see.
struct FreshJudge {
  FreshJudge() {
    g_judged.clear();
    g_verdict = FileFault::kNone;
  }
};

TEST(WindowsHost, ALinkAtEitherNameIsRefusedAndNothingOpenedThroughIt) {
  using Kind = FakeWin32::File::Kind;
  const struct {
    const char* what;
    FakeWin32::File file;
    // Put there between the look, which found nothing, and the create.
    bool made_meanwhile;
    FileFault fault;
  } rows[] = {
      {"a symbolic link to a file", FakeWin32::Link(L"target"), false,
       FileFault::kAccessDenied},
      {"a junction", FakeWin32::Junction(L"elsewhere"), false,
       FileFault::kAccessDenied},
      {"a dangling link", FakeWin32::Link(L"missing"), false,
       FileFault::kAccessDenied},
      {"a dangling link made meanwhile", FakeWin32::Link(L"missing"), true,
       FileFault::kExists},
  };
  for (const char* name : {"WELCOME.ANS", "WELCOME.MSG"}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(name) + ", " + row.what);
      const FreshJudge fresh_judge;
      FakeWin32 win32;
      WindowsEnv env(FakeWin32::Calls());
      const std::wstring wide(name, name + std::strlen(name));
      win32.Put(L"target", {.data = "someone's"});
      win32.Put(L"elsewhere", {.kind = Kind::kDirectory});
      if (row.made_meanwhile) {
        win32.when_not_found = [&] { win32.Put(wide, row.file); };
      } else {
        win32.Put(wide, row.file);
      }
      // The first turn of an output file's opening.
      OpenResult opened = env.OpenExisting(name, Judging);
      if (opened.fault == FileFault::kNotFound) {
        opened = env.CreateNew(name, Judging);
      }
      EXPECT_EQ(opened.fault, row.fault);
      EXPECT_TRUE(g_judged.empty());
      // The create that finds the link is asked for the name itself, and
      // refused; nothing else is ever asked for writing.
      using Asked = std::vector<FakeWin32::WriteOpen>;
      EXPECT_EQ(win32.write_opens,
                (row.made_meanwhile ? Asked{{wide, false}} : Asked{}));
      EXPECT_EQ(win32.Data(L"target"), "someone's");
      EXPECT_FALSE(win32.Exists(L"missing"));
      EXPECT_EQ(win32.open_files(), 0U);
    }
  }
}

TEST(WindowsHost, AFileSwappedBetweenTheLookAndTheOpenIsNotWritten) {
  const struct {
    const char* what;
    bool reopen_by_name;  // as wine does, where Windows reopens the file
    DWORD reparse_tag;    // a filter's, opened again by its name
    bool swapped;
    FileFault fault;
    const char* judged_after;  // the judged file's data at the end
  } rows[] = {
      {"reopened itself, as on Windows", false, 0, true, FileFault::kNone,
       "newged"},
      {"reopened by its name, as on wine", true, 0, true, FileFault::kNotFound,
       "judged"},
      {"a filter's file", false, IO_REPARSE_TAG_DEDUP, true,
       FileFault::kNotFound, "judged"},
      {"reopened by its name, not swapped", true, 0, false, FileFault::kNone,
       "newged"},
      {"a filter's file, not swapped", false, IO_REPARSE_TAG_DEDUP, false,
       FileFault::kNone, "newged"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const FreshJudge fresh_judge;
    FakeWin32 win32;
    WindowsEnv env(FakeWin32::Calls());
    win32.reopen_by_name = row.reopen_by_name;
    win32.Put(L"WELCOME.ANS",
              {.data = "judged", .reparse_tag = row.reparse_tag});
    win32.Put(L"other", {.data = "not judged"});
    if (row.swapped) {
      // Another file put at the name after the look, and the file looked
      // at given another name.
      win32.before_write_open = [&win32] {
        win32.Move(L"WELCOME.ANS", L"judged");
        win32.Move(L"other", L"WELCOME.ANS");
      };
    }
    const OpenResult opened = env.OpenExisting("WELCOME.ANS", Judging);
    if (opened.fault == FileFault::kNone) {
      EXPECT_EQ(env.Write(opened.handle, "new").fault, FileFault::kNone);
      EXPECT_EQ(env.Close(opened.handle), FileFault::kNone);
    }
    EXPECT_EQ(opened.fault, row.fault);
    EXPECT_EQ(g_judged.size(), 1U);
    EXPECT_EQ(win32.Data(row.swapped ? L"judged" : L"WELCOME.ANS"),
              row.judged_after);
    if (row.swapped) {
      EXPECT_EQ(win32.Data(L"WELCOME.ANS"), "not judged");
    }
    EXPECT_EQ(win32.open_files(), 0U);
  }
}

// ---------------------------------------------------------------------------
// The standard handles, through the double.

// Standard output says whether it took every byte, as a file on a full
// disk takes some or none; standard error is a handle of its own.
TEST(WindowsHost, AConsoleWriteSaysWhetherItTookEveryByte) {
  FakeWin32 win32;
  WindowsEnv env(FakeWin32::Calls());
  EXPECT_TRUE(env.ConsoleWrite("banner"));
  // cppcheck-suppress unreadVariable ; read through the Win32 calls
  win32.output_room = 3;
  EXPECT_FALSE(env.ConsoleWrite("banner"));
  EXPECT_FALSE(env.ConsoleWrite("x"));
  EXPECT_EQ(win32.output, "bannerban");
  env.ErrorWrite("message\r\n");
  EXPECT_EQ(win32.errors, "message\r\n");
}

constexpr About kWindowsAbout = {.name = "qvd4ren",
                                 .version = "1.0.0",
                                 .platform = "64-bit Windows",
                                 .documents = "More in README.txt.",
                                 .line_end = "\r\n",
                                 .slash_options = true};

int RunProgramOn(WindowsEnv& env, const std::vector<const char*>& words) {
  return ExitStatusOf(
      [&] { RunProgram(env, words, kWindowsAbout, kTextRoom); });
}

// Whatever the computer's clock says.
TEST(WindowsHost, TheProgramWritesTheScreensOfTheDayNamed) {
  FakeWin32 win32;
  WindowsEnv env(FakeWin32::Calls());
  EXPECT_EQ(RunProgramOn(env, {"/date", "06-04-1994"}), 0);
  EXPECT_EQ(win32.output, testing::ConsoleBanner());
  EXPECT_EQ(win32.errors, "");
  EXPECT_EQ(win32.Data(L"WELCOME.ANS"),
            testing::NormalAnsi(testing::June4th1994()));
  EXPECT_EQ(win32.Data(L"WELCOME.MSG"),
            testing::NormalPlain(testing::June4th1994()));
}

TEST(WindowsHost, ADateThatIsNoDayEndsWithStatusTwoAndALine) {
  FakeWin32 win32;
  WindowsEnv env(FakeWin32::Calls());
  EXPECT_EQ(RunProgramOn(env, {"/DATE:02-30-1994"}), 2);
  EXPECT_EQ(win32.output, "");
  EXPECT_EQ(win32.errors,
            "qvd4ren: /DATE and --date take a day as MM-DD-YYYY, such as "
            "06-04-1994\r\n");
  EXPECT_FALSE(win32.Exists(L"WELCOME.ANS"));
  EXPECT_FALSE(win32.Exists(L"WELCOME.MSG"));
}

TEST(WindowsHost, HelpThatCannotBeWrittenEndsWithStatusOne) {
  for (const std::size_t room : {0U, 10U}) {
    FakeWin32 win32;
    // cppcheck-suppress unreadVariable ; read through the Win32 calls
    win32.output_room = room;
    WindowsEnv env(FakeWin32::Calls());
    EXPECT_EQ(RunProgramOn(env, {"/?"}), 1) << room;
    EXPECT_EQ(win32.output.size(), room);
    EXPECT_EQ(win32.errors, "qvd4ren: cannot write to standard output\r\n");
  }
}

// ---------------------------------------------------------------------------
// Whole runs through the double, where wine cannot show what Windows does.

// A drive that is not ready is "Disk not ready", and the system puts no
// question to whoever sits at the console, which a run at night would wait
// for.
TEST(WindowsHost, ADriveNotReadyIsDiskNotReadyWithNoQuestionToTheUser) {
  FakeWin32 win32;
  win32.not_ready = true;
  WindowsEnv env(FakeWin32::Calls());
  EXPECT_EQ(ExitStatusOf([&] { qvd4ren::Run(env, WelcomeRun); }), 1);
  EXPECT_TRUE(win32.questions_asked.empty());
  EXPECT_NE(win32.output.find("\r\nDisk not ready in module QVD4REN  at "),
            std::string::npos)
      << win32.output;
}

// Started without standard output, as a scheduler may start it: the report
// of a failure goes nowhere, and never into a screen that took the
// handle's value.
TEST(WindowsHost, AStandardHandleNotGivenTakesNoScreensBytes) {
  FakeWin32 win32;
  win32.NotGiven(STD_OUTPUT_HANDLE);
  win32.Put(L"WELCOME.MSG", {.kind = FakeWin32::File::Kind::kDirectory});
  WindowsEnv env(FakeWin32::Calls());
  EXPECT_EQ(ExitStatusOf([&] { qvd4ren::Run(env, WelcomeRun); }), 1);
  // Made by the failed run, and left empty.
  EXPECT_EQ(win32.Data(L"WELCOME.ANS"), "");
  EXPECT_EQ(win32.output, "");
}

}  // namespace
}  // namespace qvd4ren
