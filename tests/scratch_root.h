#ifndef QVD4REN_TESTS_SCRATCH_ROOT_H_
#define QVD4REN_TESTS_SCRATCH_ROOT_H_

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace qvd4ren::testing {

namespace scratch {

namespace fs = std::filesystem;

// The source tree's tag, so that what a killed run left is known as its.
constexpr const char* kPrefix = "qvd4ren-" QVD4REN_TREE_TAG "-";

// What is left of `dir`, made writable to its owner on the way down, so
// that a directory a test took rights from does not stop its removal.
inline void RemoveAll(const fs::path& dir) {
  std::error_code ignored;
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (fs::recursive_directory_iterator it(dir, ignored), end;
       !ignored && it != end; it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                      ignored);
    }
  }
  fs::remove_all(dir, ignored);
}

// Removes the roots of test processes that have gone. Each holds a lock on
// its record for as long as it lives; a record that can be locked here is
// one whose process was killed before it could remove its root.
inline void RemoveLeftovers(const fs::path& records) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(records, ignored)) {
    if (entry.path().extension() != ".record") continue;
    const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::ifstream in(entry.path());
      const std::string root{std::istreambuf_iterator<char>(in),
                             std::istreambuf_iterator<char>()};
      struct stat info {};
      // Only a directory of the tests' own that this user made.
      if (fs::path(root).filename().string().starts_with(kPrefix) &&
          lstat(root.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
          info.st_uid == geteuid()) {
        RemoveAll(root);
      }
      fs::remove(entry.path(), ignored);
    }
    close(fd);
  }
}

// The root of this process, and its record, removed when the process
// ends normally; not by a child forked from it.
class Root {
 public:
  Root() {
    const fs::path records = QVD4REN_SCRATCH_RECORDS;
    fs::create_directories(records);
    RemoveLeftovers(records);
    std::string pattern =
        (fs::temp_directory_path() / (std::string(kPrefix) + "XXXXXX"))
            .string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(),
                              "mkdtemp " + pattern);
    }
    path_ = pattern;
    // Others pass through to the directories of the permission tests, but
    // may neither list it nor make a name in it.
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_exec |
                               fs::perms::others_exec);
    // Written and locked under a name no sweep looks at, then named.
    std::string draft = (records / ".draft-XXXXXX").string();
    record_lock_ = mkostemp(draft.data(), O_CLOEXEC);
    if (record_lock_ < 0) {
      throw std::system_error(errno, std::generic_category(),
                              "mkostemp " + draft);
    }
    flock(record_lock_, LOCK_EX);
    const std::string text = path_.string();
    (void)write(record_lock_, text.data(), text.size());
    record_ = records / (path_.filename().string() + ".record");
    fs::rename(draft, record_);
  }
  ~Root() {
    if (getpid() != owner_) return;
    RemoveAll(path_);
    std::error_code ignored;
    fs::remove(record_, ignored);
    close(record_lock_);
  }
  Root(const Root&) = delete;
  Root& operator=(const Root&) = delete;

  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  pid_t owner_ = getpid();
  fs::path path_;
  fs::path record_;
  int record_lock_ = -1;
};

}  // namespace scratch

// The directory in which this test process makes its scratch directories
// and copies of the tool: one of its own under the system's temporary
// directory, made with mkdtemp, that other users may pass through but
// neither list nor write, and that goes with everything in it when the
// process ends. A record of it in the build tree (QVD4REN_SCRATCH_RECORDS)
// stays locked while the process lives; the next test process of the tree
// removes the root of a record left unlocked by one killed at its time
// limit.
inline const std::filesystem::path& ScratchRoot() {
  static const scratch::Root root;
  return root.path();
}

// A new directory in the scratch root, its name starting with `prefix`,
// that only this user may enter.
inline std::filesystem::path NewScratchDirectory(const std::string& prefix) {
  std::string pattern = (ScratchRoot() / (prefix + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(),
                            "mkdtemp " + pattern);
  }
  return pattern;
}

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_SCRATCH_ROOT_H_
