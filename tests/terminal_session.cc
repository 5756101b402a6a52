#include "tests/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace qvd4ren::testing {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kPatience{20};

// Runs in the child: a session of its own on `terminal_name`, with the tool
// as its one job, and ends with the tool's status.
[[noreturn]] void StandInShell(const std::string& terminal_name, Input input,
                               const TempDir& dir,
                               const std::vector<std::string>& command,
                               int report_to) {
  setsid();
  const int terminal = open(terminal_name.c_str(), O_RDWR);  // the controller
  const pid_t tool = fork();
  if (tool == 0) {
    setpgid(0, 0);
    // In front, as a shell puts its job.
    (void)std::signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(terminal, getpid());
    (void)std::signal(SIGTTOU, SIG_DFL);
    const int in =
        input == Input::kNull ? open("/dev/null", O_RDONLY) : terminal;
    dup2(in, STDIN_FILENO);
    dup2(terminal, STDOUT_FILENO);
    dup2(terminal, STDERR_FILENO);
    // The signals that dump core leave no file in the test's directory.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    ExecTool(dir, command);
  }
  (void)write(report_to, &tool, sizeof tool);
  _exit(StatusOf(tool));
}

// The system call `pid` is blocked in, and its first argument; number -1
// when it is not blocked in one.
struct BlockedCall {
  long number = -1;
  unsigned long first = 0;
};

BlockedCall BlockedCallOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  BlockedCall call;
  std::string first;
  if (in >> call.number >> first) {
    call.first = std::stoul(first, nullptr, 16);
  } else {
    call.number = -1;  // "running", or gone
  }
  return call;
}

// The numbers of the calls the prompt blocks in, in the table of the
// process's own kind: a 32-bit program on a 64-bit system calls through
// the 32-bit table. Under qemu the process is qemu, of the system's kind.
struct CallNumbers {
  long read;
  long nanosleep;
  long clock_nanosleep;
  long clock_nanosleep_time64;  // on 64-bit kinds, clock_nanosleep again
};

CallNumbers CallNumbersOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/exe", std::ios::binary);
  unsigned char header[20] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);  // NOLINT: bytes
  // e_machine, little-endian, as on every kind below.
  const int machine = header[18] | header[19] << 8;
  switch (machine) {
    case 3:  // i386
      return {3, 162, 267, 407};
    case 40:  // 32-bit ARM
      return {3, 162, 265, 407};
    case 62:  // x86-64
      return {0, 35, 230, 230};
    case 183:  // arm64
      return {63, 101, 115, 115};
    default:  // this system's kind
      return {SYS_read, SYS_nanosleep, SYS_clock_nanosleep,
              SYS_clock_nanosleep};
  }
}

char ProcessStateOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const std::size_t name_end = stat.rfind(')');  // the name may hold anything
  return name_end != std::string::npos && name_end + 2 < stat.size()
             ? stat[name_end + 2]
             : '?';
}

}  // namespace

TerminalSession::TerminalSession(const TempDir& dir, Input input,
                                 const std::string& date) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  const std::string terminal_name = ptsname(master_);
  terminal_ = open(terminal_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Raw output, so that the bytes read are the bytes the tool wrote.
  termios modes{};
  tcgetattr(terminal_, &modes);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tcsetattr(terminal_, TCSANOW, &modes);
  tcgetattr(terminal_, &modes_before_);

  // faketime's library without the wrapper, which as the tool's parent
  // would hide its stops and the signal that ends it.
  const std::vector<std::string> command = ToolCommand({.date = date});
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  shell_ = fork();
  if (shell_ == 0) {
    StandInShell(terminal_name, input, dir, command, report[1]);
  }
  close(report[1]);
  const ssize_t got = read(report[0], &tool_, sizeof tool_);
  close(report[0]);
  if (got != static_cast<ssize_t>(sizeof tool_)) {
    throw std::runtime_error("the stand-in shell did not start the tool");
  }
}

TerminalSession::~TerminalSession() {
  if (!finished_) {
    kill(tool_, SIGKILL);
    waitpid(shell_, nullptr, 0);
  }
  close(terminal_);
  close(master_);
}

termios TerminalSession::Modes() const {
  termios modes{};
  tcgetattr(terminal_, &modes);
  return modes;
}

void TerminalSession::SetModes(const termios& modes) const {
  tcsetattr(terminal_, TCSANOW, &modes);
}

bool TerminalSession::Running() const {
  const char state = ProcessStateOf(tool_);
  return state != 'Z' && state != '?';
}

bool TerminalSession::Echoes() const { return (Modes().c_lflag & ECHO) != 0; }

void TerminalSession::ReadOutput(int timeout_ms) {
  pollfd ready{master_, POLLIN, 0};
  if (poll(&ready, 1, timeout_ms) <= 0) return;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
}

bool TerminalSession::WaitForOutput(std::string_view text) {
  const auto deadline = Clock::now() + kPatience;
  while (output_.find(text) == std::string::npos) {
    if (Clock::now() > deadline) return false;
    ReadOutput(10);
  }
  return true;
}

bool TerminalSession::IsAt(Moment moment) const {
  switch (moment) {
    case Moment::kPausing: {
      // Read each time: until its last exec the process is another program.
      const CallNumbers numbers = CallNumbersOf(tool_);
      const long call = BlockedCallOf(tool_).number;
      return call == numbers.nanosleep || call == numbers.clock_nanosleep ||
             call == numbers.clock_nanosleep_time64;
    }
    case Moment::kReadingKey: {
      const CallNumbers numbers = CallNumbersOf(tool_);
      const BlockedCall call = BlockedCallOf(tool_);
      return call.number == numbers.read && call.first == STDIN_FILENO;
    }
    case Moment::kStopped:
      return ProcessStateOf(tool_) == 'T';
  }
  return false;
}

bool TerminalSession::WaitUntil(Moment moment) {
  const auto deadline = Clock::now() + kPatience;
  while (!IsAt(moment)) {
    if (Clock::now() > deadline) return false;
    if (moment == Moment::kPausing && IsAt(Moment::kReadingKey)) return false;
    ReadOutput(5);  // also keeps the tool from blocking on a full terminal
  }
  return true;
}

void TerminalSession::Type(std::string_view bytes) const {
  // One write, as a terminal sends the bytes of one key.
  if (write(master_, bytes.data(), bytes.size()) !=
      static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot type");
  }
}

void TerminalSession::Signal(int signal) const { kill(tool_, signal); }

int TerminalSession::Finish() {
  const auto deadline = Clock::now() + kPatience;
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(shell_, &status, WNOHANG)) == 0 &&
         Clock::now() < deadline) {
    ReadOutput(10);
  }
  if (ended != shell_) {
    kill(tool_, SIGKILL);
    waitpid(shell_, nullptr, 0);
  }
  finished_ = true;
  // The terminal passes on what the tool wrote a moment later.
  for (std::size_t seen = ~std::size_t{0}; seen != output_.size();) {
    seen = output_.size();
    ReadOutput(100);
  }
  return ended == shell_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string TerminalSession::UnreadInput() const {
  // In line mode the start of an unfinished line cannot be read.
  const termios found = Modes();
  termios drain = found;
  drain.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  drain.c_cc[VMIN] = 0;
  drain.c_cc[VTIME] = 0;
  tcsetattr(terminal_, TCSANOW, &drain);
  std::string unread;
  char buffer[256];
  for (ssize_t n; (n = read(terminal_, buffer, sizeof buffer)) > 0;) {
    unread.append(buffer, static_cast<std::size_t>(n));
  }
  tcsetattr(terminal_, TCSANOW, &found);
  return unread;
}

std::string Describe(const termios& modes) {
  std::ostringstream text;
  text << std::oct << "iflag " << modes.c_iflag << ", oflag " << modes.c_oflag
       << ", cflag " << modes.c_cflag << ", lflag " << modes.c_lflag
       << ", line " << static_cast<int>(modes.c_line) << ", cc";
  for (const cc_t c : modes.c_cc) text << ' ' << static_cast<int>(c);
  text << std::dec << ", speeds " << cfgetispeed(&modes) << '/'
       << cfgetospeed(&modes);
  return text.str();
}

}  // namespace qvd4ren::testing
