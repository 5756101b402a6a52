#include "host/linux/safe_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <string_view>
#include <utility>

#include "host/linux/errno_faults.h"
#include "host/linux/retry.h"

namespace qvd4ren {

namespace {

// O_NONBLOCK: a FIFO with no reader fails the open instead of hanging it,
// and it stays on, so that no write waits for ever either.
constexpr int kWriteFlags =
    O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
constexpr int kStepFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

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

int OpenAt(int directory, const std::string& name, int flags) {
  return RetryInterrupted(
      [&] { return openat(directory, name.c_str(), flags, 0666); });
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

// The file at the end of the walk, open as `fd`. Without its identity it
// could not be told from the other output file, so a failure to find it
// fails the open.
OpenResult Opened(int fd, HostCall call) {
  struct stat info {};
  int error = 0;
  if (StatusOf(fd, info) != 0) {
    error = errno;
  } else if (info.st_nlink > 1) {
    error = EACCES;
  }
  if (error != 0) {
    (void)close(fd);
    return Refused(call, error);
  }
  return {fd, {info.st_dev, info.st_ino}, FileFault::kNone};
}

// Puts the text of a link in front of `rest`, if the link may be followed:
// `link` is a descriptor of the link itself and `info` its status, so the
// link whose text is read is the one judged, whatever is put at its name
// meanwhile. 0, or the errno of why not.
int FollowLink(int link, const struct stat& info, int& links,
               std::string& rest) {
  if (++links > kMostLinks) {
    return ELOOP;
  }
  if ((info.st_uid != geteuid() && info.st_uid != 0) || info.st_nlink > 1) {
    return EACCES;
  }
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

// How often the last component may turn out to be there after all when
// created, and gone when opened, before the open gives up.
constexpr int kMostTurns = 8;

// Opens the last component, `name` in `directory`; creates it first for
// kCreate. A file that another run made between the look and the create is
// opened as it stands. -1 with errno set on failure: ELOOP for a link.
int OpenLast(int directory, const std::string& name, HostCall call) {
  for (int turn = 0; turn < kMostTurns; ++turn) {
    if (call == HostCall::kCreate) {
      // Exclusive, and so never through a link.
      const int fd = OpenAt(directory, name, kWriteFlags | O_CREAT | O_EXCL);
      if (fd >= 0 || errno != EEXIST) {
        return fd;
      }
    }
    const int fd = OpenAt(directory, name, kWriteFlags);
    if (fd >= 0 || errno != ENOENT || call != HostCall::kCreate) {
      return fd;
    }
  }
  errno = EACCES;  // someone keeps making and removing it
  return -1;
}

// Resolves `path` from the current directory one component at a time and
// opens what it names for writing, as `call` says.
OpenResult Resolve(std::string path, HostCall call) {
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
    if (last) {
      const int fd = OpenLast(directory.Fd(), component, call);
      if (fd >= 0) {
        return Opened(fd, call);
      }
      if (errno != ELOOP) {
        return Refused(call, errno);
      }
    }
    // A directory on the way, or a link at the name or in a directory's
    // place: looked at without being opened.
    const int fd = OpenAt(directory.Fd(), component, kStepFlags);
    if (fd < 0) {
      return Refused(call, errno);
    }
    Descriptor step(fd);
    struct stat info {};
    if (StatusOf(fd, info) != 0) {
      return Refused(call, errno);
    }
    if (S_ISLNK(info.st_mode)) {
      if (const int error = FollowLink(fd, info, links, path); error != 0) {
        return Refused(call, error);
      }
    } else if (last) {
      // No longer a link: whatever came in its place is opened again, as
      // often as the links allowed.
      if (++links > kMostLinks) {
        return Refused(call, ELOOP);
      }
      path = component;
    } else if (S_ISDIR(info.st_mode)) {
      directory.Reset(step.Release());
    } else {
      return Refused(call, ENOTDIR);
    }
  }
}

}  // namespace

OpenResult OpenExistingFile(const std::string& name) {
  return Resolve(name, HostCall::kOpenExisting);
}

OpenResult CreateNewFile(const std::string& name) {
  return Resolve(name, HostCall::kCreate);
}

}  // namespace qvd4ren
