#include "host/windows/windows_env.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qvd4ren {
namespace {

namespace fs = std::filesystem;

// Each test in a fresh current directory of its own.
class WindowsFilesTest : public ::testing::Test {
 protected:
  WindowsFilesTest()
      : dir_(fs::temp_directory_path() /
             ("qvd4ren-host-" + std::to_string(GetCurrentProcessId()))),
        previous_(fs::current_path()) {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    fs::current_path(dir_);
  }
  ~WindowsFilesTest() override {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in),
            std::istreambuf_iterator<char>()};
  }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }

  WindowsEnv env_;

 private:
  fs::path dir_;
  fs::path previous_;
};

TEST_F(WindowsFilesTest, AFileThatCameToExistIsOpenedAsItStands) {
  // As another run's, made between the look and the create.
  Write("WELCOME.ANS", "another run's");
  const OpenResult opened = env_.Create("WELCOME.ANS");
  ASSERT_EQ(opened.fault, FileFault::kNone);
  // And a second run may hold it at the same time.
  const OpenResult again = env_.OpenExisting("WELCOME.ANS");
  ASSERT_EQ(again.fault, FileFault::kNone);
  EXPECT_EQ(again.id, opened.id);
  EXPECT_EQ(env_.Close(again.handle), FileFault::kNone);
  EXPECT_EQ(env_.Close(opened.handle), FileFault::kNone);
  EXPECT_EQ(Read("WELCOME.ANS"), "another run's");
}

TEST_F(WindowsFilesTest, AFileWithASecondNameIsRefused) {
  Write("secret", "someone else's");
  ASSERT_TRUE(CreateHardLinkW(L"WELCOME.ANS", L"secret", nullptr));
  EXPECT_EQ(env_.OpenExisting("WELCOME.ANS").fault, FileFault::kAccessDenied);
  EXPECT_EQ(env_.Create("WELCOME.ANS").fault, FileFault::kAccessDenied);
  EXPECT_EQ(Read("secret"), "someone else's");
}

}  // namespace
}  // namespace qvd4ren
