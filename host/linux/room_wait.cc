#include "host/linux/room_wait.h"

#include <poll.h>

namespace qvd4ren {

bool RoomWait::Wait(int fd) {
  if (stalled_ >= kStallSlices || waited_ >= kRunSlices) {
    return false;
  }
  ++stalled_;
  ++waited_;
  pollfd room{fd, POLLOUT, 0};
  (void)poll(&room, 1, slice_ms_);  // whatever it says, the write will tell
  return true;
}

}  // namespace qvd4ren
