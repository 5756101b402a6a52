#include "host/linux/room_wait.h"

#include <poll.h>
#include <sys/ioctl.h>

namespace qvd4ren {

namespace {

constexpr int kSliceMs = 100;

// The bytes waiting in a pipe for its reader; -1 for anything else.
int Waiting(int fd) {
  int bytes = 0;
  return ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

}  // namespace

bool WaitForRoom(int fd) {
  int waiting = Waiting(fd);
  int quiet_ms = 0;
  while (quiet_ms < kStallLimitMs) {
    pollfd room{fd, POLLOUT, 0};
    // An interrupted wait counts as a slice, so that no stream of signals
    // can make it longer.
    if (poll(&room, 1, kSliceMs) > 0) {
      return true;
    }
    const int now = Waiting(fd);
    // Whatever the reader took starts the time again.
    quiet_ms = now < waiting ? 0 : quiet_ms + kSliceMs;
    waiting = now;
  }
  return false;
}

}  // namespace qvd4ren
