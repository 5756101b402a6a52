#include "host/linux/reader_wait.h"

#include <poll.h>

namespace qvd4ren {

bool ReaderWait::Wait(int fd) {
  if (stalled_ >= kStallSlices || waited_ >= kRunSlices) {
    return false;
  }
  ++stalled_;
  ++waited_;
  pollfd writable{fd, POLLOUT, 0};
  (void)poll(&writable, 1, slice_ms_);  // whatever it says, the write will tell
  return true;
}

}  // namespace qvd4ren
