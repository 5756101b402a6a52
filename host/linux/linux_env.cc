#include "host/linux/linux_env.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "host/linux/errno_faults.h"
#include "host/linux/keystroke.h"
#include "host/linux/local_date.h"
#include "host/linux/reader_wait.h"
#include "host/linux/retry.h"
#include "host/linux/safe_open.h"

namespace qvd4ren {

// A 32-bit clock ends on 01-19-2038: a 32-bit build asks the C library for
// 64-bit time, and 64-bit file offsets, which that needs.
static_assert(sizeof(std::time_t) >= 8, "a clock that ends in 2038");
static_assert(sizeof(off_t) >= 8, "32-bit file offsets");

// The host asks the system with as few different calls as it can: each C
// library function the binary names costs the loader a lookup at every
// start.

namespace {

bool IsTerminal(int fd) {
  termios modes{};
  return tcgetattr(fd, &modes) == 0;
}

// Every byte to `fd`, unless a write takes none.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n =
        RetryInterrupted([&] { return write(fd, bytes.data(), bytes.size()); });
    if (n <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void Ignore(int signal) {
  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;
  sigemptyset(&ignored.sa_mask);
  (void)sigaction(signal, &ignored, nullptr);
}

}  // namespace

// What the system may do to a run is settled here, not left to chance
// (docs/chosen-on-purpose.md).
LinuxEnv::LinuxEnv() {
  struct stat info {};
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fstat(fd, &info) == -1 && errno == EBADF) {
      // Lands on `fd`, the lowest free number.
      (void)openat(AT_FDCWD, "/dev/null", O_RDWR);
    }
  }
  Ignore(SIGPIPE);
  Ignore(SIGXFSZ);
}

std::optional<LocalDate> LinuxEnv::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fails for a time whose year does not fit an int.
  if (localtime_r(&now, &local) == nullptr) {
    return std::nullopt;
  }
  return LocalDateOf(local);
}

bool LinuxEnv::ConsoleWrite(std::string_view bytes) {
  return WriteAll(STDOUT_FILENO, bytes);
}

void LinuxEnv::ErrorWrite(std::string_view bytes) {
  WriteAll(STDERR_FILENO, bytes);
}

bool LinuxEnv::ConsoleIsInteractive() {
  return IsTerminal(STDIN_FILENO) && IsTerminal(STDOUT_FILENO);
}

void LinuxEnv::WaitForKeystroke() { WaitForKeystrokeOn(STDIN_FILENO); }

PathResult LinuxEnv::FullPath(std::string_view name) {
  std::array<char, PATH_MAX> on_stack;  // filled by getcwd
  std::unique_ptr<char[]> more;
  char* buffer = on_stack.data();
  std::size_t size = on_stack.size();
  const char* found = nullptr;
  while ((found = getcwd(buffer, size)) == nullptr) {
    if (errno == ERANGE) {
      // Beyond PATH_MAX, where the C library finds the path on its own.
      size *= 2;
      more = std::make_unique_for_overwrite<char[]>(size);
      buffer = more.get();
    } else if (errno != EINTR) {
      return {{}, FileFault::kNoDevice};
    }
  }
  // Counted here, within the buffer, rather than by strlen: one more symbol
  // for the loader to bind at every start.
  std::size_t length = 0;
  while (length < size && found[length] != '\0') ++length;
  const std::string_view directory(found, length);
  std::string path;
  path.reserve(directory.size() + 1 + name.size());
  path.append(directory);
  if (!directory.ends_with('/')) {
    path += '/';
  }
  path.append(name);
  return {std::move(path), FileFault::kNone};
}

OpenResult LinuxEnv::OpenExisting(const std::string& name, Judge judge) {
  return OpenExistingFile(name, judge);
}

OpenResult LinuxEnv::CreateNew(const std::string& name, Judge judge) {
  return CreateNewFile(name, judge);
}

FileFault LinuxEnv::Truncate(FileHandle handle) {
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

WriteResult LinuxEnv::Write(FileHandle handle, std::string_view bytes) {
  WriteResult result;
  while (result.written < bytes.size()) {
    const ssize_t n = RetryInterrupted([&] {
      return write(static_cast<int>(handle), bytes.data() + result.written,
                   bytes.size() - result.written);
    });
    if (n < 0 && errno == EAGAIN) {
      // A FIFO or device that takes nothing now.
      if (!reader_.Wait(static_cast<int>(handle))) {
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
    reader_.Taken();
    result.written += static_cast<std::size_t>(n);
  }
  return result;
}

FileFault LinuxEnv::Close(FileHandle handle) {
  // On Linux the descriptor is gone even when close reports EINTR.
  if (close(static_cast<int>(handle)) != 0 && errno != EINTR) {
    return FaultFromErrno(HostCall::kClose, errno);
  }
  return FileFault::kNone;
}

void LinuxEnv::EndProcess(int status) { std::exit(status); }

}  // namespace qvd4ren
