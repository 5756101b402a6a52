#include "host/posix/posix_env.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "host/posix/errno_faults.h"
#include "host/posix/keystroke.h"
#include "host/posix/local_date.h"
#include "host/posix/retry.h"
#include "host/posix/room_wait.h"
#include "host/posix/safe_open.h"

namespace qvd4ren {

PosixEnv::PosixEnv() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // Lands on `fd`, the lowest free number.
      (void)open("/dev/null", O_RDWR);
    }
  }
  (void)std::signal(SIGPIPE, SIG_IGN);
  (void)std::signal(SIGXFSZ, SIG_IGN);
}

std::optional<LocalDate> PosixEnv::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fails for a time whose year does not fit an int.
  if (localtime_r(&now, &local) == nullptr) {
    return std::nullopt;
  }
  return LocalDateOf(local);
}

void PosixEnv::ConsoleWrite(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = RetryInterrupted(
        [&] { return write(STDOUT_FILENO, bytes.data(), bytes.size()); });
    if (n <= 0) {
      return;  // nobody to tell: the console is the report's only way out
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool PosixEnv::ConsoleIsInteractive() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

void PosixEnv::WaitForKeystroke() { WaitForKeystrokeOn(STDIN_FILENO); }

PathResult PosixEnv::FullPath(std::string_view name) {
  // Also beyond PATH_MAX, where the C library finds the path on its own.
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno == ERANGE) {
      buffer.resize(buffer.size() * 2);
    } else if (errno != EINTR) {
      return {{}, FileFault::kNoDevice};
    }
  }
  std::string path(buffer.data());
  if (path.back() != '/') {
    path += '/';
  }
  path += name;
  return {path, FileFault::kNone};
}

OpenResult PosixEnv::OpenExisting(const std::string& name) {
  return OpenExistingFile(name);
}

OpenResult PosixEnv::Create(const std::string& name) {
  return CreateNewFile(name);
}

FileFault PosixEnv::Truncate(FileHandle handle) {
  const int fd = static_cast<int>(handle);
  if (RetryInterrupted([&] { return ftruncate(fd, 0); }) == 0) {
    return FileFault::kNone;
  }
  const int error = errno;
  struct stat info {};
  if (error == EINVAL && fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
    return FileFault::kNone;  // a device or pipe has no old content
  }
  return FaultFromErrno(HostCall::kWrite, error);
}

WriteResult PosixEnv::Write(FileHandle handle, std::string_view bytes) {
  WriteResult result;
  while (result.written < bytes.size()) {
    const ssize_t n = RetryInterrupted([&] {
      return write(static_cast<int>(handle), bytes.data() + result.written,
                   bytes.size() - result.written);
    });
    if (n < 0 && errno == EAGAIN) {
      // A pipe or device that takes nothing now: only a reader that has
      // stopped reading makes this fail.
      if (!WaitForRoom(static_cast<int>(handle))) {
        result.fault = FileFault::kNoDevice;
        return result;
      }
      continue;
    }
    if (n < 0) {
      result.fault = FaultFromErrno(HostCall::kWrite, errno);
      return result;
    }
    if (n == 0) {
      result.fault = FileFault::kMediumFull;
      return result;
    }
    result.written += static_cast<std::size_t>(n);
  }
  return result;
}

FileFault PosixEnv::Close(FileHandle handle) {
  // On Linux the descriptor is gone even when close reports EINTR.
  if (close(static_cast<int>(handle)) != 0 && errno != EINTR) {
    return FaultFromErrno(HostCall::kClose, errno);
  }
  return FileFault::kNone;
}

void PosixEnv::EndProcess(int status) { std::exit(status); }

}  // namespace qvd4ren
