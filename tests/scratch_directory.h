#ifndef QVD4REN_TESTS_SCRATCH_DIRECTORY_H_
#define QVD4REN_TESTS_SCRATCH_DIRECTORY_H_

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/scratch_root.h"

namespace qvd4ren {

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

}  // namespace qvd4ren

#endif  // QVD4REN_TESTS_SCRATCH_DIRECTORY_H_
