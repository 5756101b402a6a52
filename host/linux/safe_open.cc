#include "host/linux/safe_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>

#include "host/linux/errno_faults.h"
#include "host/linux/retry.h"

namespace qvd4ren {

namespace {

// O_NONBLOCK: a FIFO with no reader fails the open instead of hanging it,
// and it stays on, so that no write waits for ever either.
constexpr int kWriteFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// A look at a name, which opens nothing: no device's or FIFO's open runs.
constexpr int kLookFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

// A descriptor of the walk's own, closed when it is replaced or goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = AT_FDCWD) : fd_(fd) {}
  ~Descriptor() { Reset(AT_FDCWD); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  [[nodiscard]] int Fd() const { return fd_; }
  int Release() { return std::exchange(fd_, AT_FDCWD); }
  void Reset(int fd) {
    if (fd_ >= 0) {
      (void)close(fd_);
    }
    fd_ = fd;
  }

 private:
  int fd_;  // AT_FDCWD for the current directory, which is no one's to close
};

int OpenAt(int directory, const char* name, int flags) {
  return RetryInterrupted([&] { return openat(directory, name, flags, 0666); });
}

int StatusOf(int fd, struct stat& info) {
  return RetryInterrupted([&] { return fstat(fd, &info); });
}

OpenResult Refused(HostCall call, int error) {
  // ELOOP: more links than the walk follows.
  return {
      -1,
      {},
      error == ELOOP ? FileFault::kAccessDenied : FaultFromErrno(call, error)};
}

FileId IdOf(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// The user the tool runs as, or root.
bool TrustedOwner(const struct stat& info) {
  return info.st_uid == 0 || info.st_uid == geteuid();
}

// With an access control list the group's bits are its mask, which bounds
// every entry but the owner's and others': so the bits tell what any entry
// grants.
FileFacts::Access OthersOf(mode_t mode) {
  using Access = FileFacts::Access;
  if ((mode & (S_IWGRP | S_IWOTH)) != 0) {
    return Access::kWrite;
  }
  return (mode & (S_IRWXG | S_IRWXO)) != 0 ? Access::kRead : Access::kNone;
}

FileFacts::Kind KindOf(mode_t mode) {
  using Kind = FileFacts::Kind;
  switch (mode & S_IFMT) {
    case S_IFREG:
      return Kind::kRegular;
    case S_IFDIR:
      return Kind::kDirectory;
    case S_IFIFO:
      return Kind::kFifo;
    case S_IFLNK:
      return Kind::kLink;
    default:
      return Kind::kOther;
  }
}

FileFacts FactsOf(const struct stat& info) {
  return {
      .kind = KindOf(info.st_mode),
      .names = static_cast<std::uint32_t>(
          std::min<nlink_t>(info.st_nlink, UINT32_MAX)),
      .read_only = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0,
      .trusted_owner = TrustedOwner(info),
      .others = OthersOf(info.st_mode),
      .sticky = (info.st_mode & S_ISVTX) != 0,
  };
}

// The status of `directory`; the current directory is opened for it (a
// look, O_PATH), and stays open as `directory` from then on. 0, or the
// errno of why not.
int StatusOfDirectory(Descriptor& directory, struct stat& info) {
  if (directory.Fd() == AT_FDCWD) {
    const int here = OpenAt(AT_FDCWD, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (here < 0) {
      return errno;
    }
    directory.Reset(here);
  }
  return StatusOf(directory.Fd(), info) == 0 ? 0 : errno;
}

// `judge`'s verdict on `facts`, shown with the facts of `directory`, which
// StatusOfDirectory opens if it is still the current one; a directory that
// cannot be looked at refuses it as `call` would.
OpenResult JudgedInDirectory(Descriptor& directory, const FileFacts& facts,
                             Judge judge, HostCall call) {
  struct stat place {};
  if (const int error = StatusOfDirectory(directory, place); error != 0) {
    return Refused(call, error);
  }
  const FileFacts where = FactsOf(place);
  return {-1, {}, judge(facts, &where)};
}

// The file just created as `fd`. Without its identity it could not be told
// from the other output file, so a failure to find it fails the open.
OpenResult Created(int fd) {
  struct stat info {};
  if (StatusOf(fd, info) != 0) {
    const int error = errno;
    (void)close(fd);
    return Refused(HostCall::kCreate, error);
  }
  return {fd, IdOf(info), FileFault::kNone};
}

// "/proc/self/fd/N": the file that descriptor N is open on, whatever its
// name is now.
std::array<char, 32> ThroughDescriptor(int fd) {
  constexpr std::string_view kPrefix = "/proc/self/fd/";
  std::array<char, 32> path{};
  std::copy(kPrefix.begin(), kPrefix.end(), path.begin());
  // The last place stays the terminating zero.
  (void)std::to_chars(path.data() + kPrefix.size(),
                      path.data() + path.size() - 1,
                      static_cast<std::uint64_t>(fd));
  return path;
}

// Opens for writing the file looked at as `look`, `name` in `directory`,
// whose status is `info`, if `judge` lets it be.
OpenResult OpenJudged(Descriptor& directory, const std::string& name, int look,
                      const struct stat& info, Judge judge) {
  FileFacts facts = FactsOf(info);
  if (const FileFault verdict = judge(facts, nullptr);
      verdict != FileFault::kNone) {
    return {-1, {}, verdict};
  }
  int fd = OpenAt(AT_FDCWD, ThroughDescriptor(look).data(), kWriteFlags);
  if (fd < 0 && errno == ENOENT) {
    // No /proc: only the name is left to open it by, where another file may
    // stand by now; the judge is told so, and shown the directory.
    facts.reopened_by_name = true;
    if (OpenResult judged =
            JudgedInDirectory(directory, facts, judge, HostCall::kOpenExisting);
        judged.fault != FileFault::kNone) {
      return judged;
    }
    fd = OpenAt(directory.Fd(), name.c_str(), kWriteFlags | O_NOFOLLOW);
  }
  if (fd < 0) {
    return Refused(HostCall::kOpenExisting, errno);
  }
  struct stat opened {};
  if (StatusOf(fd, opened) != 0) {
    const int error = errno;
    (void)close(fd);
    return Refused(HostCall::kOpenExisting, error);
  }
  if (!(IdOf(opened) == IdOf(info)) || opened.st_nlink == 0) {
    // Removed since the look, or another put in its place (opened by the
    // name), to be looked at anew.
    (void)close(fd);
    return {-1, {}, FileFault::kNotFound};
  }
  return {fd, IdOf(info), FileFault::kNone};
}

// Puts the text of the link looked at as `link` in front of `rest`: the
// link whose text is read is the one judged, whatever is put at its name
// meanwhile. 0, or the errno of why not.
int ReadLink(int link, std::string& rest) {
  std::array<char, PATH_MAX> text{};
  const ssize_t length = RetryInterrupted(
      [&] { return readlinkat(link, "", text.data(), text.size()); });
  if (length < 0) {
    return errno;
  }
  if (static_cast<std::size_t>(length) >= text.size()) {
    return ENAMETOOLONG;
  }
  std::string target(text.data(), static_cast<std::size_t>(length));
  if (!rest.empty()) {
    target.append("/").append(rest);
  }
  rest = std::move(target);
  return 0;
}

// Takes the first component off `path`. What ends in a slash goes on with
// ".", so that it must name a directory.
std::string TakeComponent(std::string& path) {
  const auto slash = std::find(path.begin(), path.end(), '/');
  std::string component(path.begin(), slash);
  const auto next =
      std::find_if(slash, path.end(), [](char c) { return c != '/'; });
  if (slash == path.end()) {
    path.clear();
  } else {
    path =
        next == path.end() ? std::string(".") : std::string(next, path.end());
  }
  return component;
}

// Resolves `path` from the current directory one component at a time,
// following the links `judge` lets be followed; for kCreate creates what it
// names exclusively, else opens what it names, as `judge` lets it.
OpenResult Resolve(std::string path, HostCall call, Judge judge) {
  Descriptor directory;
  int links = 0;
  while (true) {
    if (path.starts_with('/')) {
      const int root = RetryInterrupted([] {
        return openat(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC);
      });
      if (root < 0) {
        return Refused(call, errno);
      }
      directory.Reset(root);
      const std::size_t start = path.find_first_not_of('/');
      path = start == std::string::npos ? "." : path.substr(start);
    }
    const std::string component = TakeComponent(path);
    const bool last = path.empty();
    const bool creating = last && call == HostCall::kCreate;
    if (creating) {
      // Exclusive, and so never through a link.
      const int fd = OpenAt(directory.Fd(), component.c_str(),
                            kWriteFlags | O_NOFOLLOW | O_CREAT | O_EXCL);
      if (fd >= 0) {
        return Created(fd);
      }
      if (errno != EEXIST) {
        return Refused(call, errno);
      }
      // Something stands there: a link to follow, or anything else.
    }
    // Looked at without being opened.
    const int fd = OpenAt(directory.Fd(), component.c_str(), kLookFlags);
    if (fd < 0) {
      // Gone again since the create found it.
      if (creating && errno == ENOENT) {
        return {-1, {}, FileFault::kExists};
      }
      return Refused(call, errno);
    }
    Descriptor step(fd);
    struct stat info {};
    if (StatusOf(fd, info) != 0) {
      return Refused(call, errno);
    }
    if (S_ISLNK(info.st_mode)) {
      if (++links > kMostLinks) {
        return Refused(call, ELOOP);
      }
      if (OpenResult judged =
              JudgedInDirectory(directory, FactsOf(info), judge, call);
          judged.fault != FileFault::kNone) {
        return judged;
      }
      if (const int error = ReadLink(fd, path); error != 0) {
        return Refused(call, error);
      }
    } else if (creating) {
      return {-1, {}, FileFault::kExists};
    } else if (last) {
      return OpenJudged(directory, component, fd, info, judge);
    } else if (S_ISDIR(info.st_mode)) {
      directory.Reset(step.Release());
    } else {
      return Refused(call, ENOTDIR);
    }
  }
}

}  // namespace

OpenResult OpenExistingFile(const std::string& name, Judge judge) {
  return Resolve(name, HostCall::kOpenExisting, judge);
}

OpenResult CreateNewFile(const std::string& name, Judge judge) {
  return Resolve(name, HostCall::kCreate, judge);
}

}  // namespace qvd4ren
