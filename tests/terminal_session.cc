#include "tests/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace qvd4ren::testing {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kPatience{20};

// The bytes `pid` has read in all, from any file, as its I/O record says;
// readable also once it has ended and until it is reaped.
std::optional<std::uint64_t> BytesReadBy(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  for (std::string field; in >> field;) {
    std::uint64_t value = 0;
    if (!(in >> value)) break;
    if (field == "rchar:") return value;
  }
  return std::nullopt;
}

// The value of BytesReadBy sent down a pipe: this much when it was unknown.
constexpr std::uint64_t kUnknown = ~std::uint64_t{0};

// Runs in the child: a session of its own on `terminal_name`, with the tool
// as its one job, and ends with the tool's status. A job in the background
// is put in front and continued when `orders` has a byte.
[[noreturn]] void StandInShell(const std::string& terminal_name,
                               const SessionOptions& options,
                               const TempDir& dir,
                               const std::vector<std::string>& command,
                               int report_to, int orders) {
  // In a session of its own: the first terminal a session leader opens becomes
  // its controlling one, with the leader's group in front.
  const int terminal = open(
      terminal_name.c_str(),
      O_RDWR | (options.job == Job::kNoControllingTerminal ? O_NOCTTY : 0));
  if (options.input == Input::kNonBlockingTerminal) {
    fcntl(terminal, F_SETFL, fcntl(terminal, F_GETFL) | O_NONBLOCK);
  }
  const bool own_group = options.job != Job::kOrphaned;
  const pid_t shell = getpid();
  const pid_t tool = fork();
  if (tool == 0) {
    EndWithParent(shell);
    if (own_group) setpgid(0, 0);
    if (options.job == Job::kForeground) {
      // In front, as a shell puts its job.
      (void)std::signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(terminal, getpid());
      (void)std::signal(SIGTTOU, SIG_DFL);
    }
    if (options.ignored_signal != 0) {
      (void)std::signal(options.ignored_signal, SIG_IGN);
    }
    const int in =
        options.input == Input::kNull ? open("/dev/null", O_RDONLY) : terminal;
    dup2(in, STDIN_FILENO);
    dup2(terminal, STDOUT_FILENO);
    dup2(terminal, STDERR_FILENO);
    // The signals that dump core leave no file in the test's directory.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    ExecTool(dir, command);
  }
  // Here too, as a shell does, so that the group is there whichever of the
  // two runs first.
  if (own_group) setpgid(tool, tool);
  NoteStarted(tool);
  (void)write(report_to, &tool, sizeof tool);
  char order = 0;
  if (options.job == Job::kBackground && read(orders, &order, 1) == 1) {
    tcsetpgrp(terminal, tool);
    kill(-tool, SIGCONT);
  }
  // What the tool read in all, told once it has ended and before it is
  // reaped, while its record is still there.
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(tool), &ended, WEXITED | WNOWAIT) !=
             0 &&
         errno == EINTR) {
  }
  const std::uint64_t read_in_all = BytesReadBy(tool).value_or(kUnknown);
  (void)write(report_to, &read_in_all, sizeof read_in_all);
  _exit(Reap(tool).status);
}

char ProcessStateOf(pid_t pid) {
  return ProcessStatOf(pid).value_or(ProcessStat{}).state;
}

// The system call `pid` is asleep in, with its first three arguments;
// number -1 when it is not asleep in one. A process that a signal or a
// byte has just woken shows the call it slept in until it runs again, so
// its state must say asleep too, read before the call.
struct BlockedCall {
  long number = -1;
  std::array<unsigned long, 3> arguments{};
};

BlockedCall BlockedCallOf(pid_t pid) {
  if (ProcessStateOf(pid) != 'S') return {};
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  BlockedCall call;
  if (!(in >> call.number)) return {};  // "running", or gone
  for (unsigned long& argument : call.arguments) {
    std::string word;
    if (!(in >> word)) return {};
    argument = std::stoul(word, nullptr, 16);
  }
  return call;
}

// The calls the prompt waits in, by their numbers in the table of the
// process's own kind, read from its program's header: a 32-bit program on
// a 64-bit system calls through the 32-bit table, and under qemu the
// process is qemu, of the system's kind. Read each time: until its last
// exec the process runs another program.
struct WaitingCalls {
  long read = -1;
  std::vector<long> polls;   // the time limit in milliseconds
  std::vector<long> ppolls;  // the time limit behind a pointer, or none
};

WaitingCalls WaitingCallsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/exe", std::ios::binary);
  std::array<unsigned char, 20> header{};
  in.read(reinterpret_cast<char*>(header.data()),  // NOLINT: raw bytes
          header.size());
  // e_machine, little-endian on each kind below.
  switch (header[18] | header[19] << 8) {
    case 3:  // i386
      return {3, {168}, {309, 414}};
    case 40:  // 32-bit ARM
      return {3, {168}, {336, 414}};
    case 62:  // x86-64
      return {0, {7}, {271}};
    case 183:  // arm64
      return {63, {}, {73}};
    default:
      return {};
  }
}

bool IsOneOf(long number, const std::vector<long>& numbers) {
  return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// A poll of no descriptor at all: the prompt's pause.
bool IsPause(const BlockedCall& call, const WaitingCalls& calls) {
  return call.arguments[1] == 0 && (IsOneOf(call.number, calls.polls) ||
                                    IsOneOf(call.number, calls.ppolls));
}

// For a poll of one descriptor: whether it has a time limit.
std::optional<bool> PollHasLimit(const BlockedCall& call,
                                 const WaitingCalls& calls) {
  if (call.arguments[1] != 1) return std::nullopt;
  if (IsOneOf(call.number, calls.polls)) {
    return static_cast<int>(call.arguments[2]) >= 0;
  }
  if (IsOneOf(call.number, calls.ppolls)) return call.arguments[2] != 0;
  return std::nullopt;
}

}  // namespace

TerminalSession::TerminalSession(const TempDir& dir,
                                 const SessionOptions& options)
    : end_by_(std::min(options.end_by, Clock::now() + SessionBudget())) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) {
    throw std::system_error(errno, std::generic_category(), "posix_openpt");
  }
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::system_error(errno, std::generic_category(),
                            "grantpt or unlockpt");
  }
  const std::string terminal_name = ptsname(master_);
  terminal_ = open(terminal_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Raw output, so that the bytes read are the bytes the tool wrote.
  termios modes{};
  tcgetattr(terminal_, &modes);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tcsetattr(terminal_, TCSANOW, &modes);
  tcgetattr(terminal_, &modes_before_);
  if (!options.typed_ahead.empty()) {
    Type(options.typed_ahead);
    // The terminal echoes it a moment later.
    if (!WaitForOutput(options.typed_ahead)) {
      throw std::runtime_error("no echo of what was typed ahead");
    }
  }

  // faketime's library without the wrapper, which as the tool's parent
  // would hide its stops and the signal that ends it. Under the sanitizers,
  // no leak check at the tool's end, which reads the process's own maps:
  // the bytes the tool reads are the terminal's only.
  const std::vector<std::string> command = ToolCommand(
      {.date = options.date,
       .environment =
           QVD4REN_SANITIZED
               ? std::vector<std::string>{"ASAN_OPTIONS=detect_leaks=0"}
               : std::vector<std::string>{}});
  int report[2];
  int orders[2];
  if (pipe2(report, O_CLOEXEC) != 0 || pipe2(orders, O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe2");
  }
  // The shell and its job are killed with their session at the latest
  // when the test's own limit is near.
  shell_ = std::make_unique<Child>(
      [&] {
        // Only this side's end of each pipe, so that closing the other
        // tells.
        close(report[0]);
        close(orders[1]);
        close(master_);
        close(terminal_);
        StandInShell(terminal_name, options, dir, command, report[1],
                     orders[0]);
      },
      end_by_ - Clock::now(), Child::Group::kSession);
  close(report[1]);
  close(orders[0]);
  orders_ = orders[1];
  report_ = report[0];
  const ssize_t got = read(report_, &tool_, sizeof tool_);
  if (got != static_cast<ssize_t>(sizeof tool_)) {
    throw std::runtime_error("the stand-in shell did not start the tool");
  }
}

TerminalSession::~TerminalSession() {
  close(report_);
  close(orders_);
  shell_.reset();  // killed with its session, if still there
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

int TerminalSession::InputFlags() const {
  std::ifstream in("/proc/" + std::to_string(tool_) + "/fdinfo/0");
  for (std::string field; in >> field;) {
    std::string value;
    if (field == "flags:" && in >> value) return std::stoi(value, nullptr, 8);
  }
  return -1;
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
  const auto deadline = std::min(Clock::now() + kPatience, end_by_);
  while (output_.find(text) == std::string::npos) {
    if (Clock::now() > deadline) return false;
    ReadOutput(10);
  }
  return true;
}

bool TerminalSession::IsAt(Moment moment) const {
  switch (moment) {
    case Moment::kPausing:
      return IsPause(BlockedCallOf(tool_), WaitingCallsOf(tool_));
    case Moment::kWaitingForKey: {
      // In a read, or in a poll without end where the read would not wait.
      const BlockedCall call = BlockedCallOf(tool_);
      const WaitingCalls calls = WaitingCallsOf(tool_);
      return (call.number == calls.read && call.arguments[0] == STDIN_FILENO) ||
             PollHasLimit(call, calls) == false;
    }
    case Moment::kWaitingForRestOfKey:
      return PollHasLimit(BlockedCallOf(tool_), WaitingCallsOf(tool_)) == true;
    case Moment::kStopped:
      return ProcessStateOf(tool_) == 'T';
  }
  return false;
}

bool TerminalSession::WaitUntil(Moment moment) {
  const auto deadline = std::min(Clock::now() + kPatience, end_by_);
  while (!IsAt(moment)) {
    if (Clock::now() > deadline || !Running()) return false;
    if (moment == Moment::kPausing && IsAt(Moment::kWaitingForKey)) {
      return false;
    }
    ReadOutput(5);  // also keeps the tool from blocking on a full terminal
  }
  return true;
}

void TerminalSession::Type(std::string_view bytes) const {
  // One write, as a terminal sends the bytes of one key.
  if (write(master_, bytes.data(), bytes.size()) !=
      static_cast<ssize_t>(bytes.size())) {
    throw std::system_error(errno, std::generic_category(),
                            "write to the terminal");
  }
}

void TerminalSession::Signal(int signal) const { kill(tool_, signal); }

void TerminalSession::BringToFront() const {
  if (write(orders_, "f", 1) != 1) {
    throw std::runtime_error("the stand-in shell takes no orders");
  }
}

int TerminalSession::Finish() {
  // A shell still waiting for an order goes on to wait for the tool.
  close(orders_);
  orders_ = -1;
  const auto deadline = std::min(Clock::now() + kPatience, end_by_);
  bool ended = false;
  while (!(ended = shell_->EndsBy(Clock::now())) && Clock::now() < deadline) {
    ReadOutput(10);
  }
  if (!ended) shell_->Kill(SIGKILL);
  const Ended shell = shell_->Finish();
  // The terminal passes on what the tool wrote a moment later.
  for (std::size_t seen = ~std::size_t{0}; seen != output_.size();) {
    seen = output_.size();
    ReadOutput(100);
  }
  // What the shell told of the tool's reading, if it lived to tell it.
  std::uint64_t read_in_all = kUnknown;
  if (read(report_, &read_in_all, sizeof read_in_all) ==
          static_cast<ssize_t>(sizeof read_in_all) &&
      read_in_all != kUnknown) {
    bytes_read_in_all_ = read_in_all;
  }
  return ended && !shell.signalled ? shell.status : -1;
}

std::optional<std::uint64_t> TerminalSession::BytesReadSoFar() const {
  return BytesReadBy(tool_);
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

Clock::duration SessionBudget() { return RunTimeLimit() + 2 * kPatience; }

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
