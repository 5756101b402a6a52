#include "host/windows/windows_env.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace qvd4ren {
namespace {

namespace fs = std::filesystem;

// What the host showed the judge, and what the judge says: a judge is a
// plain function, so these are the test's own process-wide values.
std::vector<FileFacts> g_judged;
FileFault g_verdict = FileFault::kNone;
std::function<void()> g_while_judging;

FileFault Judging(const FileFacts& facts) {
  g_judged.push_back(facts);
  if (g_while_judging) g_while_judging();
  return g_verdict;
}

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
    g_judged.clear();
    g_verdict = FileFault::kNone;
    g_while_judging = nullptr;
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
    std::ofstream(name, std::ios::binary) << bytes;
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
  EXPECT_EQ(env_.CreateNew("WELCOME.ANS").fault, FileFault::kExists);
  EXPECT_EQ(Read("WELCOME.ANS"), "another run's");
  fs::create_directory("WELCOME.MSG");
  EXPECT_EQ(env_.CreateNew("WELCOME.MSG").fault, FileFault::kExists);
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

}  // namespace
}  // namespace qvd4ren
