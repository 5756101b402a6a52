#include "host/linux/keystroke.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

#include "host/linux/ending_signals.h"

namespace qvd4ren {

namespace {

// How long the bytes of one key may lag behind each other.
constexpr int kRestOfKeyMs = 100;

// The prompt's hold on the terminal, shared with the signal handlers. The
// main line changes it only with the handled signals blocked, and every
// handler runs with them all blocked, so that no two changes interleave.
struct Prompt {
  int fd = -1;
  termios found{};    // the settings the terminal had
  termios one_key{};  // no echo, no line editing, no key raising a signal
  SignalBits handled = 0;
  sigset_t handled_set{};                  // the same, for the system's calls
  volatile std::sig_atomic_t waiting = 0;  // one-key mode is wanted
  volatile std::sig_atomic_t taken = 0;    // and the terminal is in it
};

Prompt g_prompt;

termios OneKeyMode(termios mode) {
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

// From the background, a change would land under the shell in front.
bool HoldsTerminal() {
  const pid_t holder = tcgetpgrp(g_prompt.fd);
  return holder == -1 || holder == getpgrp();  // -1: no job control on it
}

// Also when the terminal should be in it already: while the process was
// stopped, the shell may have put in its own modes.
void TakeOneKeyMode() {
  if (g_prompt.waiting != 0 && HoldsTerminal() &&
      tcsetattr(g_prompt.fd, TCSANOW, &g_prompt.one_key) == 0) {
    g_prompt.taken = 1;
  }
}

void PutTerminalBack() {
  if (g_prompt.taken != 0) {
    (void)tcsetattr(g_prompt.fd, TCSANOW, &g_prompt.found);
    g_prompt.taken = 0;
  }
}

using Handler = void (*)(int);

void Handle(int signal, Handler handler) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = g_prompt.handled_set;
  (void)sigaction(signal, &action, nullptr);
}

// Puts the terminal back and lets the signal take its default action: the
// process ends by it, or stops, and on going on takes one-key mode again.
extern "C" void OnEndingOrStopping(int signal) {
  const int saved_errno = errno;
  PutTerminalBack();
  Handle(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  (void)sigprocmask(SIG_UNBLOCK, &only, nullptr);
  (void)raise(signal);
  // Continued, or never stopped: an orphaned process group ignores stops.
  (void)sigprocmask(SIG_BLOCK, &only, nullptr);
  Handle(signal, OnEndingOrStopping);
  TakeOneKeyMode();
  errno = saved_errno;
}

// Also after a SIGSTOP, which no handler sees.
extern "C" void OnContinue(int /*signal*/) {
  const int saved_errno = errno;
  TakeOneKeyMode();
  errno = saved_errno;
}

// Blocks the handled signals for as long as it lives.
class HandledSignalsBlocked {
 public:
  HandledSignalsBlocked() {
    (void)sigprocmask(SIG_BLOCK, &g_prompt.handled_set, &saved_);
  }
  ~HandledSignalsBlocked() { (void)sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  HandledSignalsBlocked(const HandledSignalsBlocked&) = delete;
  HandledSignalsBlocked& operator=(const HandledSignalsBlocked&) = delete;

 private:
  sigset_t saved_{};
};

// Catches the handled signals that are at their default action; one that
// is ignored (as under nohup) or caught elsewhere is left as it is.
SignalBits CatchSignals() {
  SignalBits caught = 0;
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction current {};
    if (Has(g_prompt.handled, signal) &&
        sigaction(signal, nullptr, &current) == 0 &&
        (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
      Handle(signal, signal == SIGCONT ? OnContinue : OnEndingOrStopping);
      caught |= BitOf(signal);
    }
  }
  return caught;
}

void ReleaseSignals(SignalBits caught) {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (Has(caught, signal)) {
      Handle(signal, SIG_DFL);
    }
  }
}

// In poll, which the prompt needs anyway, rather than in a call of its own
// for the loader to bind at every start; a signal starts it again.
void Pause() {
  while (poll(nullptr, 0, 200) < 0 && errno == EINTR) {
  }
}

// Waits up to `timeout_ms` (-1: for as long as it takes) until `fd` has
// something to tell: bytes, or that it is gone.
bool WaitForBytes(int fd, int timeout_ms) {
  pollfd ready{fd, POLLIN, 0};
  int events = 0;
  while ((events = poll(&ready, 1, timeout_ms)) < 0 && errno == EINTR) {
  }
  return events > 0;
}

// One read that waits for bytes also where a shell left the terminal
// non-blocking: the descriptor's flags are the shell's, which shares it, so
// poll does the waiting. The read comes first, so that a job in the
// background stops for input at once.
ssize_t ReadWaiting(int fd, char* bytes, std::size_t size) {
  ssize_t got = 0;
  while ((got = read(fd, bytes, size)) < 0 &&
         (errno == EINTR || (errno == EAGAIN && WaitForBytes(fd, -1)))) {
  }
  return got;
}

// An arrow or function key sends several bytes, which may arrive apart:
// all of them are read, so that none is left over for the shell.
void ReadOneKey(int fd) {
  char bytes[64];
  for (ssize_t got = ReadWaiting(fd, bytes, sizeof bytes);
       got > 0 && WaitForBytes(fd, kRestOfKeyMs);
       got = ReadWaiting(fd, bytes, sizeof bytes)) {
  }
}

}  // namespace

void WaitForKeystrokeOn(int fd) {
  termios found{};
  if (tcgetattr(fd, &found) != 0) {
    return;  // not a terminal: no one to press a key
  }
  g_prompt.handled = EndingOrStoppingSignals() | BitOf(SIGCONT);
  g_prompt.handled_set = SignalSet(g_prompt.handled);
  SignalBits caught = 0;
  {
    const HandledSignalsBlocked blocked;
    g_prompt.fd = fd;
    g_prompt.found = found;
    g_prompt.one_key = OneKeyMode(found);
    g_prompt.waiting = 1;
    caught = CatchSignals();
    TakeOneKeyMode();  // before the pause, so that nothing typed is echoed
  }
  Pause();
  {
    const HandledSignalsBlocked blocked;
    if (g_prompt.taken != 0) {
      // The type-ahead dropped, by the call that sets the mode, which the
      // prompt needs anyway.
      (void)tcsetattr(fd, TCSAFLUSH, &g_prompt.one_key);
    }
  }
  ReadOneKey(fd);
  const HandledSignalsBlocked blocked;
  g_prompt.waiting = 0;
  PutTerminalBack();
  ReleaseSignals(caught);
  // Unblocked on return: a signal that came meanwhile takes its default
  // action now, with the terminal as it was.
}

}  // namespace qvd4ren
