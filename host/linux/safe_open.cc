#include "host/linux/safe_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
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

// The user the tool runs as, or root: whose links are followed, and whose
// FIFOs and devices may be opened.
bool TrustedOwner(const struct stat& info) {
  return info.st_uid == geteuid() || info.st_uid == 0;
}

FileFacts FactsOf(const struct stat& info) {
  using Kind = FileFacts::Kind;
  return {
      .kind = S_ISREG(info.st_mode)   ? Kind::kRegular
              : S_ISDIR(info.st_mode) ? Kind::kDirectory
                                      : Kind::kOther,
      .names = static_cast<std::uint32_t>(
          std::min<nlink_t>(info.st_nlink, UINT32_MAX)),
      .read_only = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0,
      .trusted_owner = TrustedOwner(info),
  };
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
  char* end = path.data() + kPrefix.size();
  auto number = static_cast<unsigned>(fd);
  char* digits = end;
  do {
    *end++ = static_cast<char>('0' + number % 10U);
    number /= 10U;
  } while (number != 0U);
  std::reverse(digits, end);
  return path;
}

// Opens for writing the file looked at as `look`, `name` in `directory`,
// whose status is `info`, if `judge` lets it be.
OpenResult OpenJudged(int directory, const std::string& name, int look,
                      const struct stat& info, Judge judge) {
  if (const FileFault verdict = judge(FactsOf(info));
      verdict != FileFault::kNone) {
    return {-1, {}, verdict};
  }
  int fd = OpenAt(AT_FDCWD, ThroughDescriptor(look).data(), kWriteFlags);
  if (fd < 0 && errno == ENOENT) {
    // No /proc: the name again, for a regular file only, since opening a
    // FIFO or device is already what must not happen to the wrong one.
    if (!S_ISREG(info.st_mode)) {
      return {-1, {}, FileFault::kAccessDenied};
    }
    fd = OpenAt(directory, name.c_str(), kWriteFlags | O_NOFOLLOW);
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

// Puts the text of a link in front of `rest`, if the link may be followed:
// `link` is a descriptor of the link itself and `info` its status, so the
// link whose text is read is the one judged, whatever is put at its name
// meanwhile. 0, or the errno of why not.
int FollowLink(int link, const struct stat& info, int& links,
               std::string& rest) {
  if (++links > kMostLinks) {
    return ELOOP;
  }
  if (!TrustedOwner(info) || info.st_nlink > 1) {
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

// Resolves `path` from the current directory one component at a time; for
// kCreate creates what it names exclusively, else opens what it names, as
// `judge` lets it.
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
      if (const int error = FollowLink(fd, info, links, path); error != 0) {
        return Refused(call, error);
      }
    } else if (creating) {
      return {-1, {}, FileFault::kExists};
    } else if (last) {
      return OpenJudged(directory.Fd(), component, fd, info, judge);
    } else if (S_ISDIR(info.st_mode)) {
      directory.Reset(step.Release());
    } else {
      return Refused(call, ENOTDIR);
    }
  }
}

// A create judges nothing: the file it makes is new.
FileFault NoJudging(const FileFacts& /*facts*/) { return FileFault::kNone; }

}  // namespace

OpenResult OpenExistingFile(const std::string& name, Judge judge) {
  return Resolve(name, HostCall::kOpenExisting, judge);
}

OpenResult CreateNewFile(const std::string& name) {
  return Resolve(name, HostCall::kCreate, NoJudging);
}

}  // namespace qvd4ren
