#include "host/posix/safe_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>

#include "host/posix/errno_faults.h"
#include "host/posix/retry.h"

namespace qvd4ren {

namespace {

// Without O_NONBLOCK a FIFO with no reader would hang the run.
constexpr int kWriteFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

int OpenHere(const char* name, int flags) {
  return RetryInterrupted(
      [&] { return openat(AT_FDCWD, name, flags | kWriteFlags, 0666); });
}

OpenResult Opened(int fd) {
  const int status = fcntl(fd, F_GETFL);
  if (status != -1) {
    (void)fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  }
  struct stat info {};
  (void)fstat(fd, &info);
  return {fd, {info.st_dev, info.st_ino}, FileFault::kNone};
}

OpenResult Refused(HostCall call, int error) {
  // ELOOP: a link where none may be, or a loop of links.
  return {
      -1,
      {},
      error == ELOOP ? FileFault::kAccessDenied : FaultFromErrno(call, error)};
}

using LinkText = std::array<char, PATH_MAX>;

// Reads the text of `link`, a descriptor of the link itself, if the link
// may be followed: -1 with errno set if not, EACCES for a link of anyone
// else's or for a name that is no longer a link.
ssize_t TrustedLinkText(int link, LinkText& text) {
  struct stat link_info {};
  struct stat directory {};
  if (fstat(link, &link_info) != 0 ||
      fstatat(AT_FDCWD, ".", &directory, 0) != 0) {
    return -1;
  }
  if (!S_ISLNK(link_info.st_mode) ||
      (link_info.st_uid != geteuid() && link_info.st_uid != directory.st_uid)) {
    errno = EACCES;
    return -1;
  }
  const ssize_t length = readlinkat(link, "", text.data(), text.size());
  if (length >= static_cast<ssize_t>(text.size())) {
    errno = ENAMETOOLONG;
    return -1;
  }
  if (length >= 0) {
    text[static_cast<std::size_t>(length)] = '\0';
  }
  return length;
}

// Follows the link at `name` if it may be followed, creating its target
// with `create`. Owner and target are both read from one O_PATH descriptor
// of the link itself, so a link swapped in under the name meanwhile cannot
// stand in for the one that was judged.
OpenResult FollowTrustedLink(const std::string& name, int create,
                             HostCall call) {
  const int link = RetryInterrupted([&] {
    return openat(AT_FDCWD, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  });
  if (link < 0) {
    return Refused(call, errno);
  }
  LinkText target{};
  const ssize_t length = TrustedLinkText(link, target);
  const int error = errno;
  (void)close(link);
  if (length < 0) {
    return Refused(call, error);
  }
  // A relative target is resolved from the link's directory, the current
  // one, just as the system would resolve it.
  const int fd = OpenHere(target.data(), create);
  if (fd < 0) {
    return Refused(call, errno);
  }
  return Opened(fd);
}

}  // namespace

OpenResult OpenExistingFile(const std::string& name) {
  const int fd = OpenHere(name.c_str(), O_NOFOLLOW);
  if (fd >= 0) {
    return Opened(fd);
  }
  if (errno == ELOOP) {
    return FollowTrustedLink(name, 0, HostCall::kOpenExisting);
  }
  return Refused(HostCall::kOpenExisting, errno);
}

OpenResult CreateNewFile(const std::string& name) {
  // Exclusive: nothing planted between the look and the create is opened.
  const int fd = OpenHere(name.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW);
  if (fd >= 0) {
    return Opened(fd);
  }
  if (errno == EEXIST) {
    // A dangling link of the Sysop's is created through; a file that came
    // to exist meanwhile is refused as no longer a link.
    return FollowTrustedLink(name, O_CREAT, HostCall::kCreate);
  }
  return Refused(HostCall::kCreate, errno);
}

}  // namespace qvd4ren
