// Preloaded into the tool by end-to-end tests: fails one chosen call on the
// output files with a chosen errno, or meddles with them at a chosen moment.
//
//   QVD4REN_FAIL_CALL=k    fail the k-th counted call, counting from 1
//   QVD4REN_FAIL_ERRNO=n   with errno n
//   QVD4REN_HALF_CALL=k    the k-th counted call, a write, takes half of
//                          its bytes, and the next, the write of the rest,
//                          fails with QVD4REN_FAIL_ERRNO
//   QVD4REN_FULL_FROM=k    fail every write from the k-th counted call on
//                          with ENOSPC, as a disk that fills up then does
//   QVD4REN_CALL_LOG=path  append one line per counted call to `path`
//   QVD4REN_SWAP_IN=name   once a tracked descriptor is seen to be a symbolic
//                          link, rename `name` over that output file's name
//                          in the current directory: a link swapped in right
//                          after the link there was judged
//   QVD4REN_SWAP_AFTER_LOOK=name
//                          once the status of a look (O_PATH) at an output
//                          file has been taken, rename `name` over that
//                          file's name in the current directory: another
//                          file put in the place of the one judged
//   QVD4REN_PAUSE_CREATE=file:signal
//                          before the exclusive create of `file`, make
//                          `signal`.paused and wait (up to 30 s) until
//                          `signal`.go exists: another run may go first
//
// Counted are the opens of WELCOME.ANS and WELCOME.MSG (by name, or again
// through /proc/self/fd), the write, ftruncate, fstat and close calls on the
// descriptors those opens gave (but the close of a mere look, O_PATH), and
// getcwd; nothing else is (the console, the loader, libfaketime), so the k-th
// call is the same in every run of one screen. A failed call does nothing,
// except close, which releases the descriptor anyway, as Linux does.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

constexpr int kTrackedLimit = 1024;

struct Settings {
  long fail_at = 0;
  int error = 0;
  long half_at = 0;
  long full_from = 0;
  int log = -1;
  const char* swap_in = nullptr;
  const char* swap_after_look = nullptr;
  std::string pause_file;
  std::string pause_signal;
};

// The output file each descriptor is open on, if any, and whether the
// descriptor is a look (O_PATH), whose close is not counted: it closes
// nothing written.
const char* g_tracked[kTrackedLimit];
bool g_look[kTrackedLimit];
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
    if (const char* half = std::getenv("QVD4REN_HALF_CALL")) {
      parsed.half_at = std::strtol(half, nullptr, 10);
    }
    if (const char* full = std::getenv("QVD4REN_FULL_FROM")) {
      parsed.full_from = std::strtol(full, nullptr, 10);
    }
    if (const char* log = std::getenv("QVD4REN_CALL_LOG")) {
      parsed.log = Real<OpenFunction>("open")(
          log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }
    parsed.swap_in = std::getenv("QVD4REN_SWAP_IN");
    parsed.swap_after_look = std::getenv("QVD4REN_SWAP_AFTER_LOOK");
    if (const char* pause = std::getenv("QVD4REN_PAUSE_CREATE")) {
      const std::string setting = pause;
      const std::size_t colon = setting.find(':');
      parsed.pause_file = setting.substr(0, colon);
      parsed.pause_signal = setting.substr(colon + 1);
    }
    return parsed;
  }();
  return settings;
}

const char* TrackedFile(int fd) {
  return fd >= 0 && fd < kTrackedLimit ? g_tracked[fd] : nullptr;
}

// "WELCOME.ANS" or "WELCOME.MSG" for a path to one of them, or to the file
// a tracked descriptor is open on (/proc/self/fd/N), else null.
const char* OutputFile(const char* path) {
  constexpr std::string_view kThrough = "/proc/self/fd/";
  if (std::string_view(path).starts_with(kThrough)) {
    return TrackedFile(
        static_cast<int>(std::strtol(path + kThrough.size(), nullptr, 10)));
  }
  const char* slash = std::strrchr(path, '/');
  const char* name = slash == nullptr ? path : slash + 1;
  for (const char* file : {"WELCOME.ANS", "WELCOME.MSG"}) {
    if (std::strcmp(name, file) == 0) return file;
  }
  return nullptr;
}

void Track(int fd, const char* file, bool look = false) {
  if (fd >= 0 && fd < kTrackedLimit) {
    g_tracked[fd] = file;
    g_look[fd] = look;
  }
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
  if (g_calls != settings.fail_at &&
      (settings.half_at == 0 || g_calls != settings.half_at + 1)) {
    return false;
  }
  errno = settings.error;
  return true;
}

// True, with errno set, once the disk has filled up: from the counted call
// QVD4REN_FULL_FROM names on.
bool DiskIsFull() {
  const Settings& settings = Current();
  if (settings.full_from <= 0 || g_calls < settings.full_from) return false;
  errno = ENOSPC;
  return true;
}

int ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
             ? va_arg(arguments, int)
             : 0;
}

// Before the first exclusive create of the file named for it: says so, and
// waits until told to go on.
void PauseBeforeCreate(const char* file, int flags) {
  static bool paused = false;
  const Settings& settings = Current();
  if (paused || settings.pause_file != file ||
      (flags & (O_CREAT | O_EXCL)) != (O_CREAT | O_EXCL)) {
    return;
  }
  paused = true;
  const auto real_open = Real<OpenFunction>("open");
  const int mark = real_open((settings.pause_signal + ".paused").c_str(),
                             O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (mark >= 0) (void)Real<int (*)(int)>("close")(mark);
  const std::string go = settings.pause_signal + ".go";
  const timespec millisecond{0, 1000000};
  for (int waited = 0; waited < 30000 && access(go.c_str(), F_OK) != 0;
       ++waited) {
    (void)nanosleep(&millisecond, nullptr);
  }
}

// Opens with `open_file` and keeps track of what it gave, unless this is
// the call to fail.
template <typename OpenFile>
int Opened(const char* path, int flags, OpenFile open_file) {
  const char* file = OutputFile(path);
  if (file != nullptr && FailsNow("open", file)) return -1;
  if (file != nullptr) PauseBeforeCreate(file, flags);
  const int fd = open_file();
  if (file != nullptr) Track(fd, file, (flags & O_PATH) != 0);
  return fd;
}

// After a tracked descriptor was seen to be a link: the link at its name
// is swapped for another, once. Asked of the descriptor itself, so that it
// holds for every layout of the status.
void SwapAfterJudging(int fd, const char* file) {
  static bool swapped = false;
  const Settings& settings = Current();
  char text[1];
  if (swapped || settings.swap_in == nullptr ||
      readlinkat(fd, "", text, sizeof text) < 0) {
    return;
  }
  swapped = true;
  (void)rename(settings.swap_in, file);
}

// After the first look at an output file: another file at its name, once.
void SwapAfterLook(int fd, const char* file) {
  static bool swapped = false;
  const Settings& settings = Current();
  if (swapped || settings.swap_after_look == nullptr || !g_look[fd]) return;
  swapped = true;
  (void)rename(settings.swap_after_look, file);
}

// fstat or fstatat of the descriptor itself, counted when it is tracked.
template <typename Status>
int StatusOf(int fd, Status status) {
  const char* file = TrackedFile(fd);
  if (file != nullptr && FailsNow("fstat", file)) return -1;
  const int result = status();
  if (file != nullptr && result == 0) {
    SwapAfterJudging(fd, file);
    SwapAfterLook(fd, file);
  }
  return result;
}

}  // namespace

// The C library's names, so NOLINT for the naming and the C varargs.
extern "C" {

int open(const char* path, int flags, ...) {  // NOLINT
  va_list arguments;
  va_start(arguments, flags);
  const int mode = ModeOf(flags, arguments);
  va_end(arguments);
  return Opened(path, flags,
                [&] { return Real<OpenFunction>("open")(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {  // NOLINT
  va_list arguments;
  va_start(arguments, flags);
  const int mode = ModeOf(flags, arguments);
  va_end(arguments);
  return Opened(path, flags, [&] {
    return Real<OpenFunction>("open64")(path, flags, mode);
  });
}

int openat(int dir, const char* path, int flags, ...) {  // NOLINT
  va_list arguments;
  va_start(arguments, flags);
  const int mode = ModeOf(flags, arguments);
  va_end(arguments);
  return Opened(path, flags, [&] {
    return Real<OpenAtFunction>("openat")(dir, path, flags, mode);
  });
}

int openat64(int dir, const char* path, int flags, ...) {  // NOLINT
  va_list arguments;
  va_start(arguments, flags);
  const int mode = ModeOf(flags, arguments);
  va_end(arguments);
  return Opened(path, flags, [&] {
    return Real<OpenAtFunction>("openat64")(dir, path, flags, mode);
  });
}

ssize_t write(int fd, const void* bytes, size_t size) {  // NOLINT
  const char* file = TrackedFile(fd);
  if (file != nullptr && FailsNow("write", file)) return -1;
  if (file != nullptr && DiskIsFull()) return -1;
  static const auto real = Real<WriteFunction>("write");
  if (file != nullptr && g_calls == Current().half_at) {
    return real(fd, bytes, size / 2);
  }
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

int fstat(int fd, struct stat* info) noexcept {  // NOLINT
  static const auto real = Real<int (*)(int, struct stat*)>("fstat");
  return StatusOf(fd, [&] { return real(fd, info); });
}

int fstat64(int fd, struct stat64* info) noexcept {  // NOLINT
  static const auto real = Real<int (*)(int, struct stat64*)>("fstat64");
  return StatusOf(fd, [&] { return real(fd, info); });
}

// What a 32-bit build with 64-bit time calls for fstat.
int __fstat64_time64(int fd, void* info) noexcept {  // NOLINT
  static const auto real = Real<int (*)(int, void*)>("__fstat64_time64");
  return StatusOf(fd, [&] { return real(fd, info); });
}

int fstatat(int dir, const char* path, struct stat* info,  // NOLINT
            int flags) noexcept {
  static const auto real =
      Real<int (*)(int, const char*, struct stat*, int)>("fstatat");
  if (path[0] != '\0' || (flags & AT_EMPTY_PATH) == 0) {
    return real(dir, path, info, flags);
  }
  return StatusOf(dir, [&] { return real(dir, path, info, flags); });
}

int close(int fd) {  // NOLINT
  static const auto real = Real<int (*)(int)>("close");
  const char* file = TrackedFile(fd);
  const bool look = file != nullptr && g_look[fd];
  Track(fd, nullptr);
  if (file == nullptr || look) return real(fd);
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
