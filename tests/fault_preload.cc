// Preloaded into the tool by the end-to-end fault sweep: fails one chosen
// call on the output files with a chosen errno.
//
//   QVD4REN_FAIL_CALL=k    fail the k-th counted call, counting from 1
//   QVD4REN_FAIL_ERRNO=n   with errno n
//   QVD4REN_CALL_LOG=path  append one line per counted call to `path`
//
// Counted are the opens of WELCOME.ANS and WELCOME.MSG, the write,
// ftruncate and close calls on the descriptors those opens gave, and
// getcwd; nothing else is (the console, the loader, libfaketime), so the k-th
// call is the same in every run of one screen. A failed call does nothing,
// except close, which releases the descriptor anyway, as Linux does.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int kTrackedLimit = 1024;

struct Settings {
  long fail_at = 0;
  int error = 0;
  int log = -1;
};

// The output file each descriptor is open on, if any.
const char* g_tracked[kTrackedLimit];
long g_calls = 0;

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));  // NOLINT
}

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);
using WriteFunction = ssize_t (*)(int, const void*, size_t);

const Settings& Current() {
  static const Settings settings = [] {
    Settings parsed;
    if (const char* at = std::getenv("QVD4REN_FAIL_CALL")) {
      parsed.fail_at = std::strtol(at, nullptr, 10);
    }
    if (const char* error = std::getenv("QVD4REN_FAIL_ERRNO")) {
      parsed.error = static_cast<int>(std::strtol(error, nullptr, 10));
    }
    if (const char* log = std::getenv("QVD4REN_CALL_LOG")) {
      parsed.log = Real<OpenFunction>("open")(
          log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }
    return parsed;
  }();
  return settings;
}

// "WELCOME.ANS" or "WELCOME.MSG" for a path to one of them, else null.
const char* OutputFile(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* name = slash == nullptr ? path : slash + 1;
  for (const char* file : {"WELCOME.ANS", "WELCOME.MSG"}) {
    if (std::strcmp(name, file) == 0) return file;
  }
  return nullptr;
}

const char* TrackedFile(int fd) {
  return fd >= 0 && fd < kTrackedLimit ? g_tracked[fd] : nullptr;
}

void Track(int fd, const char* file) {
  if (fd >= 0 && fd < kTrackedLimit) g_tracked[fd] = file;
}

// Counts one call; true, with errno set, when it is the one to fail.
bool FailsNow(const char* call, const char* file = nullptr) {
  const Settings& settings = Current();
  ++g_calls;
  if (settings.log >= 0) {
    static const auto real_write = Real<WriteFunction>("write");
    for (const char* part : {call, file == nullptr ? "" : " ", file, "\n"}) {
      if (part != nullptr) {
        (void)real_write(settings.log, part, std::strlen(part));
      }
    }
  }
  if (g_calls != settings.fail_at) return false;
  errno = settings.error;
  return true;
}

int ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
             ? va_arg(arguments, int)
             : 0;
}

// Opens with `open_file` and keeps track of what it gave, unless this is
// the call to fail.
template <typename OpenFile>
int Opened(const char* path, OpenFile open_file) {
  const char* file = OutputFile(path);
  if (file != nullptr && FailsNow("open", file)) return -1;
  const int fd = open_file();
  if (file != nullptr) Track(fd, file);
  return fd;
}

}  // namespace

// The C library's names, so NOLINT for the naming and the C varargs.
extern "C" {

int open(const char* path, int flags, ...) {  // NOLINT
  va_list arguments;
  va_start(arguments, flags);
  const int mode = ModeOf(flags, arguments);
  va_end(arguments);
  return Opened(path,
                [&] { return Real<OpenFunction>("open")(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {  // NOLINT
  va_list arguments;
  va_start(arguments, flags);
  const int mode = ModeOf(flags, arguments);
  va_end(arguments);
  return Opened(
      path, [&] { return Real<OpenFunction>("open64")(path, flags, mode); });
}

int openat(int dir, const char* path, int flags, ...) {  // NOLINT
  va_list arguments;
  va_start(arguments, flags);
  const int mode = ModeOf(flags, arguments);
  va_end(arguments);
  return Opened(path, [&] {
    return Real<OpenAtFunction>("openat")(dir, path, flags, mode);
  });
}

int openat64(int dir, const char* path, int flags, ...) {  // NOLINT
  va_list arguments;
  va_start(arguments, flags);
  const int mode = ModeOf(flags, arguments);
  va_end(arguments);
  return Opened(path, [&] {
    return Real<OpenAtFunction>("openat64")(dir, path, flags, mode);
  });
}

ssize_t write(int fd, const void* bytes, size_t size) {  // NOLINT
  const char* file = TrackedFile(fd);
  if (file != nullptr && FailsNow("write", file)) return -1;
  static const auto real = Real<WriteFunction>("write");
  return real(fd, bytes, size);
}

int ftruncate(int fd, off_t length) noexcept {  // NOLINT
  const char* file = TrackedFile(fd);
  if (file != nullptr && FailsNow("ftruncate", file)) return -1;
  static const auto real = Real<int (*)(int, off_t)>("ftruncate");
  return real(fd, length);
}

int ftruncate64(int fd, off64_t length) noexcept {  // NOLINT
  const char* file = TrackedFile(fd);
  if (file != nullptr && FailsNow("ftruncate", file)) return -1;
  static const auto real = Real<int (*)(int, off64_t)>("ftruncate64");
  return real(fd, length);
}

int close(int fd) {  // NOLINT
  static const auto real = Real<int (*)(int)>("close");
  const char* file = TrackedFile(fd);
  if (file == nullptr) return real(fd);
  Track(fd, nullptr);
  const int closed = real(fd);
  if (FailsNow("close", file)) return -1;
  return closed;
}

char* getcwd(char* buffer, size_t size) noexcept {  // NOLINT
  if (FailsNow("getcwd")) return nullptr;
  static const auto real = Real<char* (*)(char*, size_t)>("getcwd");
  return real(buffer, size);
}

}  // extern "C"
