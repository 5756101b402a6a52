#include "tests/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

namespace qvd4ren::testing {

// For poll: the milliseconds left until `deadline`, 0 once it has passed.
int MillisecondsUntil(Clock::time_point deadline) {
  // Rounded up, so that 0.4 ms left gives 1 and poll does not spin on 0 just before the deadline.
  // The floor of 0 matters too: a negative timeout would make poll wait for ever.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(
      std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

std::string ReadUntil(int fd, std::string_view end,
                      Clock::time_point deadline) {
  std::string said;
  pollfd ready{fd, POLLIN, 0};
  while ((end.empty() || !said.ends_with(end)) &&
         poll(&ready, 1, MillisecondsUntil(deadline)) > 0) {
    char byte = 0;
    if (read(fd, &byte, 1) != 1) break;
    said += byte;
  }
  return said;
}

Child::Child(const std::function<void()>& part, Clock::duration limit,
             Group group)
    : group_(group),
      deadline_(Clock::now() + limit),
      parent_(getpid()),
      pid_(fork()) {
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    EndWithParent(parent_);
    if (group == Group::kSession) {
      setsid();
    } else {
      setpgid(0, 0);
    }
    part();
    _exit(127);
  }
  // Also here, so that the group is there before the child runs.
  if (group == Group::kOwn) setpgid(pid_, pid_);
  NoteStarted(pid_);
}

Child::~Child() {
  if (!finished_) {
    Kill(SIGKILL);
    (void)Finish();
  }
}

bool Child::EndsBy(Clock::time_point until) const {
  until = std::min(until, deadline_);
  // By the system call itself: the C library's wrapper of some of the
  // cross compilers' C libraries is declared without C linkage.
  const auto process = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (process < 0) {
    // No descriptor for it: a look every millisecond.
    siginfo_t ended{};
    while ((waitid(P_PID, static_cast<id_t>(pid_), &ended,
                   WEXITED | WNOHANG | WNOWAIT) == 0 ||
            errno == EINTR) &&
           ended.si_pid == 0 && Clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ended.si_pid == pid_;
  }
  pollfd ended{process, POLLIN, 0};
  int ready = 0;
  while ((ready = poll(&ended, 1, MillisecondsUntil(until))) < 0 &&
         errno == EINTR) {
  }
  close(process);
  return ready > 0;
}

bool Child::StopsBy(Clock::time_point until) const {
  until = std::min(until, deadline_);
  for (;;) {
    siginfo_t changed{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &changed,
               WEXITED | WSTOPPED | WNOHANG | WNOWAIT) != 0 &&
        errno != EINTR) {
      return false;
    }
    if (changed.si_pid == pid_) return changed.si_code == CLD_STOPPED;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void Child::Kill(int signal) const {
  if (group_ == Group::kOwn) {
    kill(-pid_, signal);
    return;
  }
  // Every group of the session, the leader's among them.
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t process = std::stoi(name);
    // None if the process went between the listing and this read.
    const std::optional<ProcessStat> stat = ProcessStatOf(process);
    if (stat && stat->session == pid_) kill(process, signal);
  }
}

Ended Child::Finish() {
  // Tells only of the deadline: a child that dies of another's SIGKILL in time has `signalled` set
  // but not `killed`.
  const bool killed = !EndsBy(deadline_);
  if (killed) Kill(SIGKILL);
  Ended ended = Reap(pid_);
  ended.killed = killed;
  finished_ = true;
  return ended;
}

Ended Reap(pid_t pid) {
  siginfo_t gone{};
  // Ended but not yet reaped, so that its number is no one else's yet.
  while (waitid(P_PID, static_cast<id_t>(pid), &gone, WEXITED | WNOWAIT) != 0 &&
         errno == EINTR) {
  }
  RemoveClockState(pid);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  NoteReaped(pid);
  Ended ended;
  ended.signalled = WIFSIGNALED(status);
  ended.status =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ended;
}

std::optional<ProcessStat> ProcessStatOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // The line stays empty if the file cannot be read, and then no ')' is found. The last ')' is
  // sought because a name such as "a) b" holds one itself.
  std::getline(in, line);
  // After the name, which may hold anything: state, parent, group, session.
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(name_end + 1));
  ProcessStat stat;
  pid_t parent = 0;
  fields >> stat.state >> parent >> stat.group >> stat.session;
  if (!fields) return std::nullopt;
  return stat;
}

void RemoveClockState(pid_t process) {
  const std::string id = std::to_string(process);
  (void)sem_unlink(("/faketime_sem_" + id).c_str());
  (void)shm_unlink(("/faketime_shm_" + id).c_str());
}

namespace {

// One line: what happened, the process and the time, in nanoseconds of the
// clock that file times are in, written at once, so that the lines of test
// processes running side by side do not mix.
void Note(const char* what, pid_t process) {
  static const int log = [] {
    const std::filesystem::path records = QVD4REN_SCRATCH_RECORDS;
    std::error_code ignored;
    std::filesystem::create_directories(records, ignored);
    return open((records / "processes.log").c_str(),
                O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  }();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::string line = std::string(what) + " " + std::to_string(process) +
                           " " + std::to_string(now.tv_sec) + " " +
                           std::to_string(now.tv_nsec) + "\n";
  if (log >= 0) (void)write(log, line.data(), line.size());
}

}  // namespace

void EndWithParent(pid_t parent) {
  static_cast<void>(prctl(PR_SET_PDEATHSIG, SIGKILL));
  // Gone already, before the signal was asked for.
  if (getppid() != parent) _exit(127);
}

void NoteStarted(pid_t process) { Note("started", process); }
void NoteReaped(pid_t process) { Note("reaped", process); }

}  // namespace qvd4ren::testing
