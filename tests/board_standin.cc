// For the package test's container: a stand-in for a board that keeps its
// nodes' state in the IPC of its own user, as boards do, and was started
// by a script or a root unit rather than as a unit of that user.
//
//   qvd4ren_board_standin hold   (as the board's user) makes two System V
//     shared-memory segments, one kept attached and one attached only
//     while the board writes to it, a semaphore set and a file in
//     /dev/shm, each holding a mark, then leaves a process holding them
//     and ends, as a daemon does once it is ready;
//   qvd4ren_board_standin check  says whether all of them are still there,
//     marks and all, and ends with 0 only if they are.
//
// A failed call is named with the reason the system gave.
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Fixed, as a board's are: the container has an IPC namespace of its own.
constexpr key_t kAttachedKey = 0x51564452;
constexpr key_t kDetachedKey = 0x51564453;
constexpr key_t kSemaphoreKey = 0x51564454;
constexpr const char* kSharedFile = "/dev/shm/qvd4ren-board-nodes";
constexpr std::string_view kMark = "node 1: waiting for a caller";
constexpr int kSemaphoreValue = 42;

// The argument semctl takes, which the caller must declare, whole, as
// semctl reads it whole.
union SemaphoreArgument {
  int value;
  // cppcheck-suppress unusedStructMember
  semid_ds* status;
  // cppcheck-suppress unusedStructMember
  unsigned short* values;
};

bool Failed(const char* call, const char* what) {
  (void)std::fprintf(stderr, "board stand-in: %s of %s failed: %s\n", call,
                     what, std::strerror(errno));
  return false;
}

bool Lost(const char* what, const char* how) {
  (void)std::fprintf(stderr, "board stand-in: %s %s\n", what, how);
  return false;
}

// What shmat gives for a failure.
// NOLINTNEXTLINE(performance-no-int-to-ptr)
void* const kNotAttached = reinterpret_cast<void*>(-1);

// Makes the segment of `key` with the mark in it; left attached if `keep`.
bool MakeSegment(key_t key, bool keep, const char* what) {
  const int segment = shmget(key, 4096, IPC_CREAT | IPC_EXCL | 0600);
  if (segment < 0) return Failed("shmget", what);
  void* memory = shmat(segment, nullptr, 0);
  if (memory == kNotAttached) return Failed("shmat", what);
  std::memcpy(memory, kMark.data(), kMark.size());
  if (!keep && shmdt(memory) != 0) return Failed("shmdt", what);
  return true;
}

// Whether the segment of `key` is there with its mark. A removed segment
// loses its key at once, also while it stays attached.
bool SegmentIsThere(key_t key, const char* what) {
  const int segment = shmget(key, 0, 0);
  if (segment < 0) return Failed("shmget", what);
  const void* memory = shmat(segment, nullptr, SHM_RDONLY);
  if (memory == kNotAttached) return Failed("shmat", what);
  if (std::memcmp(memory, kMark.data(), kMark.size()) != 0) {
    return Lost(what, "lost its mark");
  }
  return true;
}

bool Hold() {
  if (!MakeSegment(kAttachedKey, true, "the attached segment") ||
      !MakeSegment(kDetachedKey, false, "the detached segment")) {
    return false;
  }
  const int semaphores = semget(kSemaphoreKey, 1, IPC_CREAT | IPC_EXCL | 0600);
  if (semaphores < 0) return Failed("semget", "the semaphore set");
  SemaphoreArgument value{};
  value.value = kSemaphoreValue;
  if (semctl(semaphores, 0, SETVAL, value) != 0) {
    return Failed("semctl SETVAL", "the semaphore set");
  }
  const int file = open(kSharedFile, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (file < 0) return Failed("open", kSharedFile);
  if (write(file, kMark.data(), kMark.size()) !=
      static_cast<ssize_t>(kMark.size())) {
    return Failed("write", kSharedFile);
  }
  // The holder keeps the first segment attached and the file open.
  const pid_t holder = fork();
  if (holder < 0) return Failed("fork", "the holder");
  if (holder == 0) {
    while (true) pause();
  }
  std::printf("board stand-in: holding, process %d\n", holder);
  return true;
}

bool Check() {
  bool whole = SegmentIsThere(kAttachedKey, "the attached segment");
  whole = SegmentIsThere(kDetachedKey, "the detached segment") && whole;
  const int semaphores = semget(kSemaphoreKey, 0, 0);
  if (semaphores < 0) {
    whole = Failed("semget", "the semaphore set");
  } else {
    const int value = semctl(semaphores, 0, GETVAL);
    if (value < 0) {
      whole = Failed("semctl GETVAL", "the semaphore set");
    } else if (value != kSemaphoreValue) {
      whole = Lost("the semaphore set", "lost its value");
    }
  }
  const int file = open(kSharedFile, O_RDONLY);
  if (file < 0) {
    whole = Failed("open", kSharedFile);
  } else {
    char bytes[64] = {};
    const ssize_t got = read(file, bytes, sizeof bytes);
    if (got != static_cast<ssize_t>(kMark.size()) ||
        std::string_view(bytes, kMark.size()) != kMark) {
      whole = Lost(kSharedFile, "lost its mark");
    }
  }
  if (whole) {
    std::printf(
        "board stand-in: both segments, the semaphore set and the /dev/shm "
        "file are there\n");
  }
  return whole;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc == 2 ? argv[1] : "";
  if (mode == "hold") return Hold() ? 0 : 1;
  if (mode == "check") return Check() ? 0 : 1;
  (void)std::fprintf(stderr, "usage: qvd4ren_board_standin hold|check\n");
  return 2;
}
