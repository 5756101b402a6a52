#ifndef QVD4REN_TESTS_SCRATCH_DIRECTORY_H_
#define QVD4REN_TESTS_SCRATCH_DIRECTORY_H_

#include <filesystem>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include "tests/scratch_root.h"
#endif

namespace qvd4ren {

#ifdef _WIN32

// For the tests of the Windows host: a fresh directory of the system's
// temporary directory (under wine, the prefix's, in the build tree), made
// the current one for as long as it lives, then removed with everything in
// it, read-only files too.
class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(std::filesystem::current_path()) {
    const std::string tag = QVD4REN_TREE_TAG;
    const std::string stem = "qvd4ren-" + tag + "-host-" +
                             std::to_string(GetCurrentProcessId()) + "-";
    for (int n = 0; path_.empty(); ++n) {
      const auto candidate =
          std::filesystem::temp_directory_path() / (stem + std::to_string(n));
      if (std::filesystem::create_directory(candidate)) path_ = candidate;
    }
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(path_, ignored)) {
      (void)SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

#else

// For the tests of the Linux host: a fresh directory, made the current one
// for as long as it lives. The test may go deeper, even beyond PATH_MAX;
// the directory the test started in is entered again by its descriptor,
// and the scratch directory is removed with everything in it.
class ScratchDirectory {
 public:
  ScratchDirectory()
      : path_(testing::NewScratchDirectory("host-")),
        previous_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (previous_ < 0 || chdir(path_.c_str()) != 0) {
      throw std::runtime_error("cannot enter " + path_.string());
    }
  }
  ~ScratchDirectory() {
    (void)fchdir(previous_);
    (void)close(previous_);
    testing::scratch::RemoveAll(path_);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int previous_ = -1;
};

#endif

}  // namespace qvd4ren

#endif  // QVD4REN_TESTS_SCRATCH_DIRECTORY_H_
