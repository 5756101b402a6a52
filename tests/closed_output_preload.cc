// Preloaded into the tool, named before faketime's library so that it
// starts after it: faketime's library keeps a descriptor of its own, the
// lowest free one, from its start to the end of the process. Closes
// standard output before the tool's main runs, so that the tool starts
// without it. At the tool's end, tells on standard error where descriptor
// 1 then leads ("closed" if nowhere), so that a test sees whether a
// screen file took it.
#include <unistd.h>

#include <cstring>

namespace {

__attribute__((constructor)) void CloseStandardOutput() {
  (void)close(STDOUT_FILENO);
}

__attribute__((destructor)) void TellWhereDescriptorOneLeads() {
  constexpr char kHead[] = "descriptor 1 at the end: ";
  char line[512];
  std::memcpy(line, kHead, sizeof kHead - 1);
  char* const target = line + sizeof kHead - 1;
  const std::size_t space = sizeof line - (sizeof kHead - 1) - 1;
  ssize_t length = readlink("/proc/self/fd/1", target, space);
  if (length < 0) {
    constexpr char kClosed[] = "closed";
    std::memcpy(target, kClosed, sizeof kClosed - 1);
    length = sizeof kClosed - 1;
  }
  target[length] = '\n';
  (void)write(STDERR_FILENO, line,
              sizeof kHead - 1 + static_cast<std::size_t>(length) + 1);
}

}  // namespace
