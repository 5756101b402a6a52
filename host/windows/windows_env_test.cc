#include "host/windows/windows_env.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/env_contract.h"
#include "host/fake/fake_env.h"
#include "host/fake/fake_win32.h"
#include "host/fake/recording_judge.h"
#include "output/opening.h"
#include "output/run.h"
#include "output/startup_checks.h"
#include "tests/expected_text.h"
#include "tests/scratch_directory.h"
#include "tests/test_abouts.h"
#include "tests/test_files.h"
#include "welcome/program.h"
#include "welcome/welcome_run.h"

namespace qvd4ren {
namespace {

namespace fs = std::filesystem;

using testing::ContractHost;
using testing::EnvContract;
using testing::Feature;

std::wstring Wide(const std::string& name) {
  return {name.begin(), name.end()};
}

// The host on the system's own calls (wine's, in the tests) in a scratch
// directory of its own.
class SystemHost : public ContractHost {
 public:
  Env& env() override { return env_; }
  [[nodiscard]] std::string Lacks(Feature feature) const override {
    switch (feature) {
      case Feature::kLinks:
        return "no program here can make a link that the system's calls "
               "show as one (wine shows a Linux link as a plain file)";
      case Feature::kLimitedSpace:
        return "no volume here can be made to fill";
      case Feature::kFailingClose:
        return "no close can be made to fail here";
      case Feature::kLimitedOutput:
        return "no file here can be made to fill";
      case Feature::kSecondNames:
      case Feature::kExclusiveCreate:
        return {};
    }
    return {};
  }
  void Put(const std::string& name, const std::string& bytes) override {
    testing::WriteFile(name, bytes);
  }
  std::optional<std::string> Read(const std::string& name) override {
    return testing::ReadIfThere(name);
  }
  void PutDirectory(const std::string& name) override {
    fs::create_directory(name);
  }
  void MakeReadOnly(const std::string& name) override {
    ASSERT_TRUE(
        SetFileAttributesW(Wide(name).c_str(), FILE_ATTRIBUTE_READONLY));
  }
  void PutSecondName(const std::string& name,
                     const std::string& second) override {
    ASSERT_TRUE(
        CreateHardLinkW(Wide(second).c_str(), Wide(name).c_str(), nullptr));
  }
  void PutLink(const std::string& /*name*/,
               const std::string& /*target*/) override {
    ADD_FAILURE() << Lacks(Feature::kLinks);
  }
  void LeaveSpace(std::size_t /*bytes*/) override {
    ADD_FAILURE() << Lacks(Feature::kLimitedSpace);
  }
  void FailCloseOf(const std::string& /*name*/) override {
    ADD_FAILURE() << Lacks(Feature::kFailingClose);
  }
  // Standard output and error set to files for the writes.
  Shown Console(std::string_view output, std::string_view errors,
                std::optional<std::size_t> /*takes*/) override {
    const HANDLE out_before = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err_before = GetStdHandle(STD_ERROR_HANDLE);
    const auto create = [](const wchar_t* name) {
      return CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const HANDLE out = create(L"output");
    const HANDLE err = create(L"errors");
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    const bool taken = env_.ConsoleWrite(output);
    env_.ErrorWrite(errors);
    SetStdHandle(STD_OUTPUT_HANDLE, out_before);
    SetStdHandle(STD_ERROR_HANDLE, err_before);
    CloseHandle(out);
    CloseHandle(err);
    return {taken, testing::ReadFile("output"), testing::ReadFile("errors")};
  }
  // A process's handles are not counted here.
  std::optional<std::size_t> OpenFiles() override { return std::nullopt; }
  std::vector<std::string> Misuse() override { return {}; }

 private:
  ScratchDirectory dir_;
  WindowsEnv env_;
};

// The host on the double of the system's calls, which shows what wine
// cannot: links, a full volume, a failing close.
class DoubleHost : public ContractHost {
 public:
  Env& env() override { return env_; }
  [[nodiscard]] std::string Lacks(Feature /*feature*/) const override {
    return {};
  }
  void Put(const std::string& name, const std::string& bytes) override {
    win32_.Put(Wide(name), {.data = bytes});
  }
  std::optional<std::string> Read(const std::string& name) override {
    if (!win32_.Exists(Wide(name))) return std::nullopt;
    return win32_.Data(Wide(name));
  }
  void PutDirectory(const std::string& name) override {
    win32_.Put(Wide(name), {.kind = FakeWin32::File::Kind::kDirectory});
  }
  void MakeReadOnly(const std::string& name) override {
    win32_.Put(Wide(name),
               {.data = win32_.Data(Wide(name)), .read_only = true});
  }
  void PutSecondName(const std::string& name,
                     const std::string& second) override {
    win32_.SecondName(Wide(name), Wide(second));
  }
  void PutLink(const std::string& name, const std::string& target) override {
    win32_.Put(Wide(name), FakeWin32::Link(Wide(target)));
  }
  void LeaveSpace(std::size_t bytes) override { win32_.free_bytes = bytes; }
  void FailCloseOf(const std::string& /*name*/) override {
    win32_.close_error = ERROR_NETNAME_DELETED;
  }
  Shown Console(std::string_view output, std::string_view errors,
                std::optional<std::size_t> takes) override {
    win32_.output.clear();
    win32_.errors.clear();
    win32_.output_free_bytes = takes;
    const bool taken = env_.ConsoleWrite(output);
    env_.ErrorWrite(errors);
    win32_.output_free_bytes.reset();
    return {taken, win32_.output, win32_.errors};
  }
  std::optional<std::size_t> OpenFiles() override {
    return win32_.open_files();
  }
  std::vector<std::string> Misuse() override { return win32_.misuse; }

 private:
  FakeWin32 win32_;  // before the host, which asks it as it starts
  WindowsEnv env_{FakeWin32::Calls()};
};

INSTANTIATE_TEST_SUITE_P(
    Host, EnvContract,
    ::testing::Values(
        testing::HostUnderContract{"WindowsEnvOnTheSystem",
                                   []() -> std::unique_ptr<ContractHost> {
                                     return std::make_unique<SystemHost>();
                                   }},
        testing::HostUnderContract{"WindowsEnvOnTheDouble",
                                   []() -> std::unique_ptr<ContractHost> {
                                     return std::make_unique<DoubleHost>();
                                   }}),
    testing::CaseName());

TEST(FakeWin32, AWriteOrCloseThroughAClosedHandleIsFlagged) {
  FakeWin32 win32;
  WindowsEnv env(FakeWin32::Calls());
  const OpenResult created = env.CreateNew("WELCOME.ANS", JudgeExisting);
  ASSERT_EQ(created.fault, FileFault::kNone);
  EXPECT_EQ(env.Close(created.handle), FileFault::kNone);
  EXPECT_TRUE(win32.misuse.empty());
  (void)env.Write(created.handle, "late");
  EXPECT_EQ(win32.misuse.size(), 1U);
  (void)env.Close(created.handle);
  EXPECT_EQ(win32.misuse.size(), 2U);
}

// Each test in a fresh current directory of its own, with a judge that
// lets every file be.
class WindowsFilesTest : public ::testing::Test {
 protected:
  WindowsFilesTest() { ResetJudging(); }
  ~WindowsFilesTest() override { g_while_judging = nullptr; }

  static std::string Read(const std::string& name) {
    return testing::ReadIfThere(name).value_or("<missing>");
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

  ScratchDirectory dir_;
  WindowsEnv env_;
};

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
// A link is shown to the judge as a link, and without its directory, whose
// rights this host does not read: the tool's judge refuses it.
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
      OpenResult opened = env.OpenExisting(name, JudgeExisting);
      if (opened.fault == FileFault::kNotFound) {
        opened = env.CreateNew(name, JudgeExisting);
      }
      EXPECT_EQ(opened.fault, row.fault);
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

TEST(WindowsHost, ALinkIsShownAsALinkAndFollowedOnlyAsTheJudgeSays) {
  for (const FileFault verdict : {FileFault::kAccessDenied, FileFault::kNone}) {
    SCOPED_TRACE(verdict == FileFault::kNone ? "let be" : "refused");
    ResetJudging();
    g_verdict = verdict;
    FakeWin32 win32;
    WindowsEnv env(FakeWin32::Calls());
    win32.Put(L"target", {.data = "old"});
    win32.Put(L"relay", FakeWin32::Link(L"target"));
    win32.Put(L"WELCOME.ANS", FakeWin32::Link(L"relay"));
    const OpenResult opened = env.OpenExisting("WELCOME.ANS", Judging);
    EXPECT_EQ(opened.fault, verdict);
    ASSERT_FALSE(g_judged.empty());
    EXPECT_EQ(g_judged[0].kind, FileFacts::Kind::kLink);
    EXPECT_FALSE(g_directories[0].has_value());
    if (verdict == FileFault::kNone) {
      // The system follows the rest of the way; the file at its end is
      // judged as what it is.
      ASSERT_EQ(g_judged.size(), 2U);
      EXPECT_EQ(g_judged[1].kind, FileFacts::Kind::kRegular);
      EXPECT_EQ(env.Write(opened.handle, "new").fault, FileFault::kNone);
      EXPECT_EQ(env.Close(opened.handle), FileFault::kNone);
      EXPECT_EQ(win32.Data(L"target"), "new");
    } else {
      EXPECT_EQ(g_judged.size(), 1U);
      EXPECT_TRUE(win32.write_opens.empty());
      EXPECT_EQ(win32.Data(L"target"), "old");
    }
    EXPECT_EQ(win32.open_files(), 0U);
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
    ResetJudging();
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

using testing::kWindowsAbout;

int RunProgramOn(WindowsEnv& env, const std::vector<const char*>& words) {
  return ExitStatusOf(
      [&] { RunProgram(env, words, kWindowsAbout, kTextMemory); });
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
  for (const std::size_t free_bytes : {0U, 10U}) {
    FakeWin32 win32;
    // cppcheck-suppress unreadVariable ; read through the Win32 calls
    win32.output_free_bytes = free_bytes;
    WindowsEnv env(FakeWin32::Calls());
    EXPECT_EQ(RunProgramOn(env, {"/?"}), 1) << free_bytes;
    EXPECT_EQ(win32.output.size(), free_bytes);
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
