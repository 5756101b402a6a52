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
#include "host/posix/safe_open.h"

namespace qvd4ren {

// A 32-bit clock ends on 01-19-2038: a 32-bit build asks the C library for
// 64-bit time, and 64-bit file offsets, which that needs.
static_assert(sizeof(std::time_t) >= 8, "a clock that ends in 2038");
static_assert(sizeof(off_t) >= 8, "32-bit file offsets");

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
  struct stat info {};
  if (fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
    return FileFault::kNone;  // a device or pipe has no old content
  }
  if (RetryInterrupted([&] { return ftruncate(fd, 0); }) != 0) {
    return FaultFromErrno(HostCall::kWrite, errno);
  }
  return FileFault::kNone;
}

WriteResult PosixEnv::Write(FileHandle handle, std::string_view bytes) {
  WriteResult result;
  while (result.written < bytes.size()) {
    const ssize_t n = RetryInterrupted([&] {
      return write(static_cast<int>(handle), bytes.data() + result.written,
                   bytes.size() - result.written);
    });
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
