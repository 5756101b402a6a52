#ifndef QVD4REN_TESTS_CHILD_PROCESS_H_
#define QVD4REN_TESTS_CHILD_PROCESS_H_

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qvd4ren::testing {

using Clock = std::chrono::steady_clock;

// For poll: the milliseconds left until `deadline`, 0 once it has passed.
int MillisecondsUntil(Clock::time_point deadline);

// What `fd` gives up to and with `end`, or to its end for "", or until
// `deadline`: a byte at a time, so that what comes after `end` stays to be
// read.
std::string ReadUntil(int fd, std::string_view end, Clock::time_point deadline);

// How a child process ended.
struct Ended {
  int status = -1;         // the exit status; 128 + N after signal N
  bool signalled = false;  // ended by a signal
  bool killed = false;     // killed here, at its deadline
};

// A process the tests start: it leads a process group of its own, or a
// session of its own, and when its deadline passes it is killed with its
// group, or with every process of its session, so that a hang fails its
// test and nothing it started outlives it; and it ends when the test
// process ends (EndWithParent). Every harness of the tests starts its
// children so.
class Child {
 public:
  enum class Group {
    kOwn,      // a process group of its own
    kSession,  // a session of its own, whose processes may form groups
  };

  // Forks; the child does `part`, which must not return, in its group.
  Child(const std::function<void()>& part, Clock::duration limit,
        Group group = Group::kOwn);
  // Killed with its group, if it has not been waited for, and reaped.
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  [[nodiscard]] pid_t pid() const { return pid_; }
  [[nodiscard]] Clock::time_point deadline() const { return deadline_; }

  // True when it has ended by `until`, at the latest by its deadline; it
  // is not reaped.
  [[nodiscard]] bool EndsBy(Clock::time_point until) const;
  // True when it has stopped, rather than ended, by `until`, at the latest
  // by its deadline; either way it is not reaped.
  [[nodiscard]] bool StopsBy(Clock::time_point until) const;
  // Sends `signal` to its group, or to every process of its session.
  void Kill(int signal) const;
  // Waits for its end, at most until its deadline, when it is killed with
  // its group; then reaps it, once faketime's clock state of its process
  // number is removed.
  Ended Finish();

 private:
  Group group_;
  Clock::time_point deadline_;
  pid_t parent_;  // this process
  pid_t pid_;     // forked once the deadline is set
  bool finished_ = false;
};

// Reaps `pid`, a child that has ended or is about to, once faketime's
// clock state of its process number is removed: how it ended.
Ended Reap(pid_t pid);

// In a child just forked by `parent`: ends it with SIGKILL as soon as
// `parent` ends, so that a test process killed at its time limit leaves
// none of its children waiting, for a key say, for ever. Child's children
// do so; a harness that forks a process of its own calls it there.
void EndWithParent(pid_t parent);

// What /proc says of a process: its state (such as 'S', asleep, or 'Z',
// ended but not yet reaped), its process group and its session.
struct ProcessStat {
  char state = '?';
  pid_t group = -1;
  pid_t session = -1;
};

// The status line of process `pid`; none once it has gone.
std::optional<ProcessStat> ProcessStatOf(pid_t pid);

// faketime's library, preloaded without the wrapper, keeps its clock in
// shared memory named after the process and removes it at a normal exit
// only. Left behind, the names would make a later wrapper that gets the
// same process number fail. Call it after `process` ended, before reaping
// it.
void RemoveClockState(pid_t process);

// Notes in the build tree's records (QVD4REN_SCRATCH_RECORDS, the file
// processes.log) that the tests started `process` now, or reaped it: so
// that the test command can tell faketime's state that a process of the
// tests left behind, made while it lived, from that of any other program
// (tools/test.sh). Child and Reap note their own; a harness that forks a
// process of its own notes its start.
void NoteStarted(pid_t process);
void NoteReaped(pid_t process);

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_CHILD_PROCESS_H_
