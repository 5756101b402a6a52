#ifndef QVD4REN_HOST_LINUX_ROOM_WAIT_H_
#define QVD4REN_HOST_LINUX_ROOM_WAIT_H_

namespace qvd4ren {

// How long a pipe's reader may take nothing before the write gives up; the
// original waited for ever (README, "On purpose unlike the original").
inline constexpr int kStallLimitMs = 1000;

// Waits until `fd`, written without blocking, may take bytes again. True
// when it may, or when the next write will tell why not; false when it took
// nothing for kStallLimitMs. On a pipe, every byte its reader takes starts
// the time again, so that a reader that keeps reading, however slowly, is
// waited for.
bool WaitForRoom(int fd);

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_LINUX_ROOM_WAIT_H_
