#ifndef QVD4REN_TESTS_TERMINAL_SESSION_H_
#define QVD4REN_TESTS_TERMINAL_SESSION_H_

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tests/binary_run.h"

namespace qvd4ren::testing {

// Where the tool's standard input comes from; its standard output and
// error are always the terminal.
enum class Input {
  kTerminal,
  // The terminal, left non-blocking by the shell, which shares it with the
  // tool: the flag holds for standard output and error too.
  kNonBlockingTerminal,
  kNull,
};

// How the tool runs as the stand-in shell's job.
enum class Job {
  // In a process group of its own that holds the terminal and is not
  // orphaned, so that a stop signal stops it as under a real shell.
  kForeground,
  // In a process group of its own behind the shell's, until BringToFront.
  kBackground,
  // In the group of the shell, a session leader whose parent is in
  // another session: an orphaned group, whose stops the kernel discards.
  kOrphaned,
  // In a session that has no controlling terminal: no job control at all.
  kNoControllingTerminal,
};

struct SessionOptions {
  Input input = Input::kTerminal;
  Job job = Job::kForeground;
  int ignored_signal = 0;  // ignored from the start, as under nohup; 0: none
  // Typed before the tool starts, its echo seen first: the type-ahead of
  // the shell in front.
  std::string typed_ahead{};
  std::string date = "1994-06-04 12:00:00";
  // When the session ends at the latest, every wait of it with it: by
  // then the stand-in shell and the tool are killed. At most SessionBudget
  // after its start.
  Clock::time_point end_by = Clock::time_point::max();
};

// The longest a session may last: a run's time limit and the patience of
// two waits. The tries of a test that tries a session again share one.
Clock::duration SessionBudget();

// What the tool is doing, as the system sees it.
enum class Moment {
  kPausing,              // asleep in the prompt's short pause
  kWaitingForKey,        // asleep until standard input has a key
  kWaitingForRestOfKey,  // asleep until more bytes come, for a short time
  kStopped,              // stopped by a signal
};

// The tool on a new pseudo-terminal, run on a frozen clock as the job of a
// stand-in shell. The terminal stays open here after the tool ends, so
// that what it left unread can be seen.
class TerminalSession {
 public:
  explicit TerminalSession(const TempDir& dir,
                           const SessionOptions& options = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Everything the tool has written to the terminal so far.
  [[nodiscard]] const std::string& output() const { return output_; }
  // The terminal's modes as the tool found them, and now.
  [[nodiscard]] const termios& modes_before() const { return modes_before_; }
  [[nodiscard]] termios Modes() const;
  void SetModes(const termios& modes) const;
  [[nodiscard]] bool Echoes() const;
  // The file status flags of the tool's standard input, as it sees them.
  [[nodiscard]] int InputFlags() const;

  // Each waits up to 20 seconds, and never past the session's end; false
  // if that passes first, or if the tool ends first. The pause is short:
  // waiting for it is false as soon as the tool waits for its key.
  bool WaitForOutput(std::string_view text);
  bool WaitUntil(Moment moment);
  // True when the tool is at `moment` right now.
  [[nodiscard]] bool IsAt(Moment moment) const;
  // True until the tool has ended.
  [[nodiscard]] bool Running() const;

  void Type(std::string_view bytes) const;
  void Signal(int signal) const;
  // A job in the background put in front and continued, as by `fg`.
  void BringToFront() const;

  // Waits up to 20 seconds for the end of the tool, never past the
  // session's end, then kills it with its process group, and reads the
  // rest of its output. The exit status, 128 + N after signal N; -1 when
  // it did not end in time.
  int Finish();
  // After Finish: the bytes typed that nobody read, left for the shell.
  [[nodiscard]] std::string UnreadInput() const;

  // The bytes the tool has read so far, from any file, terminal included;
  // none when the system does not say. After Finish: in all, from the tool's
  // start to its end; none when the stand-in shell could not see its end.
  [[nodiscard]] std::optional<std::uint64_t> BytesReadSoFar() const;
  [[nodiscard]] std::optional<std::uint64_t> bytes_read_in_all() const {
    return bytes_read_in_all_;
  }

 private:
  void ReadOutput(int timeout_ms);

  int master_ = -1;
  int terminal_ = -1;  // the tool's side, kept open here
  int orders_ = -1;    // to the stand-in shell
  int report_ = -1;    // from it: the tool's number, then what it read
  termios modes_before_{};
  Clock::time_point end_by_;      // of the session
  std::unique_ptr<Child> shell_;  // in a session of its own
  pid_t tool_ = -1;
  std::string output_;
  std::optional<std::uint64_t> bytes_read_in_all_;
};

// The modes in words, so that two sets compare with a readable difference.
std::string Describe(const termios& modes);

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_TERMINAL_SESSION_H_
