#include "host/keystroke.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>

namespace qvd4ren {

namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void NoteSignal(int signal) { g_signal = signal; }

constexpr std::array kEndingSignals = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// Catches the ending signals for as long as it lives, so that a read in
// progress returns instead of the process dying with the terminal raw.
class SignalsCaught {
 public:
  SignalsCaught() {
    struct sigaction note {};
    note.sa_handler = NoteSignal;
    sigemptyset(&note.sa_mask);
    note.sa_flags = 0;  // no SA_RESTART: the read must return
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
      sigaction(kEndingSignals[i], &note, &saved_[i]);
    }
  }
  ~SignalsCaught() {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
      sigaction(kEndingSignals[i], &saved_[i], nullptr);
    }
  }
  SignalsCaught(const SignalsCaught&) = delete;
  SignalsCaught& operator=(const SignalsCaught&) = delete;

 private:
  std::array<struct sigaction, kEndingSignals.size()> saved_{};
};

// Puts the terminal into one-key mode, dropping what was typed ahead, and
// back.
class RawTerminal {
 public:
  explicit RawTerminal(int fd) : fd_(fd) {
    saved_ok_ = tcgetattr(fd_, &saved_) == 0;
    if (saved_ok_) {
      termios raw = saved_;
      raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
      raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      tcsetattr(fd_, TCSAFLUSH, &raw);
    }
  }
  ~RawTerminal() {
    if (saved_ok_) {
      tcsetattr(fd_, TCSANOW, &saved_);
    }
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool saved_ok_ = false;
};

}  // namespace

void WaitForKeystrokeOn(int fd) {
  g_signal = 0;
  {
    const SignalsCaught caught;
    const timespec pause{0, 200'000'000};
    nanosleep(&pause, nullptr);
    const RawTerminal raw(fd);
    char key = 0;
    while (g_signal == 0 && read(fd, &key, 1) < 0 && errno == EINTR) {
    }
  }
  if (g_signal != 0) {
    (void)std::raise(g_signal);
  }
}

}  // namespace qvd4ren
