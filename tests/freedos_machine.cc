#include "tests/freedos_machine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "tests/dos_build.h"
#include "tests/test_files.h"

namespace qvd4ren::testing {

namespace {

constexpr auto kTimeLimit = std::chrono::seconds(30);
constexpr auto kScreenLimit = std::chrono::seconds(20);
constexpr auto kPoll = std::chrono::milliseconds(50);

// mov al,0; out 0F4h,al; int 20h: qemu's isa-debug-exit ends qemu, with
// status 1 for 0.
constexpr char kOff[] = "\xB0\x00\xE6\xF4\xCD\x20";

// A JSON string of `text`, which holds no control character.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

// qemu's monitor in its machine protocol (QMP), one command at a time, on
// a socket that is qemu's standard input and output; what qemu tells on
// its own (events) is passed over.
class FreeDosMachine::Monitor {
 public:
  Monitor(int socket, Clock::time_point deadline)
      : socket_(socket), deadline_(deadline) {
    if (!Line() || !Execute(R"({"execute": "qmp_capabilities"})")) {
      throw std::runtime_error("qemu's monitor: qemu has gone");
    }
  }
  ~Monitor() { close(socket_); }
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;

  // The answer to `command`, a line of JSON: its "return" line; none once
  // qemu has gone.
  std::optional<std::string> Execute(const std::string& command) {
    const std::string line = command + "\n";
    for (std::size_t sent = 0; sent < line.size();) {
      const ssize_t n =
          send(socket_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) return std::nullopt;
      if (n <= 0) {
        throw std::system_error(errno, std::generic_category(),
                                "qemu's monitor");
      }
      sent += static_cast<std::size_t>(n);
    }
    for (;;) {
      std::optional<std::string> answer = Line();
      if (!answer || answer->starts_with(R"({"return")")) return answer;
      if (answer->starts_with(R"({"error")")) {
        throw std::runtime_error("qemu's monitor: " + command + ": " + *answer);
      }
    }
  }

 private:
  // The next line qemu writes; none once it has gone.
  std::optional<std::string> Line() {
    for (;;) {
      const std::size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      pollfd ready{socket_, POLLIN, 0};
      const int polled = poll(&ready, 1, MillisecondsUntil(deadline_));
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) throw std::runtime_error("qemu's monitor: no answer");
      char bytes[4096];
      const ssize_t n = recv(socket_, bytes, sizeof bytes, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != ECONNRESET) {
        throw std::system_error(errno, std::generic_category(),
                                "qemu's monitor");
      }
      if (n <= 0) return std::nullopt;
      buffer_.append(bytes, static_cast<std::size_t>(n));
    }
  }

  int socket_;
  Clock::time_point deadline_;
  std::string buffer_;
};

FreeDosMachine::FreeDosMachine(Options options)
    : options_(std::move(options)),
      boot_(QVD4REN_FREEDOS_DISKETTE),
      batch_("A:\\", DosBatch::Spelling::kUpperCase) {
  // B: is the board's, and the current drive of every step.
  batch_.Command("B:");
}

FreeDosMachine::~FreeDosMachine() = default;

void FreeDosMachine::Board(const std::string& image, bool write_protected) {
  board_ = image;
  write_protected_ = write_protected;
}

void FreeDosMachine::Command(const std::string& line) { batch_.Command(line); }

std::size_t FreeDosMachine::Capture(const std::string& command) {
  return batch_.Capture(command);
}

std::size_t FreeDosMachine::Run(const std::string& program,
                                const std::string& words, bool captured) {
  const std::string name = Upper(program);
  if (std::find(programs_.begin(), programs_.end(), name) == programs_.end()) {
    programs_.push_back(name);
  }
  return batch_.Run("A:\\" + name + (words.empty() ? "" : " " + words),
                    captured);
}

void FreeDosMachine::ShowGlyphs() {
  programs_.emplace_back("GLYPHS.COM");
  batch_.Command("A:\\GLYPHS.COM");
}

void FreeDosMachine::Start() {
  batch_.Command("A:\\OFF.COM");
  std::vector<std::pair<std::string, std::string>> files = {
      {"OFF.COM", std::string(kOff, sizeof kOff - 1)},
      {"AUTOEXEC.BAT", batch_.Text()}};
  if (options_.version) {
    // The diskette's own settings, and the version DOS is to report.
    std::string config = boot_.List().at("CONFIG.SYS").bytes;
    config += "VERSION=" + std::to_string(options_.version->major) + "." +
              std::to_string(options_.version->minor / 10) +
              std::to_string(options_.version->minor % 10) + "\r\n";
    files.emplace_back("CONFIG.SYS", config);
  }
  for (const std::string& program : programs_) {
    files.emplace_back(program, ReadFile(DosBuild() + "/" + program));
  }
  boot_.Put(files);

  // A 486, qemu's oldest, with 4 MB and a VGA, and no other device.
  std::vector<std::string> command;
  command.insert(command.end(), {"qemu-system-i386", "-nodefaults", "-display",
                                 "none", "-machine", "pc", "-cpu", "486", "-m",
                                 "4", "-device", "VGA"});
  // The diskettes, started from A:, and the clock.
  command.insert(
      command.end(),
      {"-drive", "file=" + boot_.path() + ",if=floppy,index=0,format=raw",
       "-drive",
       "file=" + board_ + ",if=floppy,index=1,format=raw" +
           (write_protected_ ? ",readonly=on" : ""),
       "-boot", "a", "-rtc", "base=" + options_.date + "T12:00:00"});
  // OFF.COM's way out, and the monitor.
  command.insert(
      command.end(),
      {"-device", "isa-debug-exit,iobase=0xf4,iosize=0x04", "-qmp", "stdio"});
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    throw std::system_error(errno, std::generic_category(), "socketpair");
  }
  child_ = std::make_unique<Child>(
      [&] {
        const int log = open((work_ / "qemu.log").c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(sockets[1], STDIN_FILENO);
        dup2(sockets[1], STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        ExecTool(work_, command);
      },
      kTimeLimit);
  close(sockets[1]);
  try {
    monitor_ = std::make_unique<Monitor>(sockets[0], child_->deadline());
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string(e.what()) + ": " + Log());
  }
}

std::optional<std::string> FreeDosMachine::Picture() {
  const std::string path = work_ / "screen.ppm";
  if (!monitor_->Execute(
          R"({"execute": "screendump", "arguments": {"filename": )" +
          Quoted(path) + "}}")) {
    return std::nullopt;
  }
  return ReadFile(path);
}

std::optional<std::uint16_t> FreeDosMachine::BiosTicks() {
  // The low word of the BIOS's count, at 0040:006C.
  const std::optional<std::string> answer =
      monitor_->Execute(R"({"execute": "human-monitor-command", "arguments": )"
                        R"({"command-line": "xp /1hx 0x46c"}})");
  if (!answer) return std::nullopt;
  const std::size_t hex = answer->find(": 0x");
  if (hex == std::string::npos) {
    throw std::runtime_error("qemu's monitor: no memory in " + *answer);
  }
  return static_cast<std::uint16_t>(
      std::stoul(answer->substr(hex + 4), nullptr, 16));
}

std::optional<bool> FreeDosMachine::KeyLeft() {
  // The BIOS keyboard buffer's head and tail, at 0040:001A and 0040:001C.
  const std::optional<std::string> answer =
      monitor_->Execute(R"({"execute": "human-monitor-command", "arguments": )"
                        R"({"command-line": "xp /2hx 0x41a"}})");
  if (!answer) return std::nullopt;
  const std::size_t head = answer->find(": 0x");
  const std::size_t tail = answer->find(" 0x", head + 4);
  if (head == std::string::npos || tail == std::string::npos) {
    throw std::runtime_error("qemu's monitor: no memory in " + *answer);
  }
  return std::stoul(answer->substr(head + 4), nullptr, 16) !=
         std::stoul(answer->substr(tail + 3), nullptr, 16);
}

bool FreeDosMachine::PressKey() {
  return monitor_
      ->Execute(R"({"execute": "send-key", "arguments": {"keys": )"
                R"([{"type": "qcode", "data": "a"}]}})")
      .has_value();
}

void FreeDosMachine::LearnGlyphs() {
  const Clock::time_point until = Clock::now() + kScreenLimit;
  for (;;) {
    const std::optional<std::string> picture = Picture();
    if (picture && reader_.Learn(*picture)) break;
    if (!picture || Clock::now() > until) {
      ADD_FAILURE() << "GLYPHS.COM's screen did not show: " << Log();
      return;
    }
    std::this_thread::sleep_for(kPoll);
  }
  PressKey();
}

std::optional<std::string> FreeDosMachine::ScreenText() {
  const std::optional<std::string> picture = Picture();
  if (!picture) return std::nullopt;
  return reader_.Read(*picture);
}

std::string FreeDosMachine::WaitForScreen(const std::string& expected) {
  const Clock::time_point until = Clock::now() + kScreenLimit;
  std::string shown;
  while (reader_.learnt()) {
    const std::optional<std::string> text = ScreenText();
    if (!text) break;
    shown = *text;
    if (shown == expected || Clock::now() > until) break;
    std::this_thread::sleep_for(kPoll);
  }
  return shown;
}

void FreeDosMachine::PressKeyForPrompt(const std::string& waiting) {
  // Until the machine's deadline, when Finish kills it.
  auto in_time = [&] { return Clock::now() < child_->deadline(); };
  // Whether the BIOS clock has ticked `ticks` times from `start`, at the
  // latest by the machine's end.
  auto ticked = [&](std::optional<std::uint16_t> start, unsigned ticks) {
    for (std::optional<std::uint16_t> now = start; now && in_time();
         now = BiosTicks()) {
      if (static_cast<std::uint16_t>(*now - *start) >= ticks) return true;
      std::this_thread::sleep_for(kPoll);
    }
    return false;
  };
  if (!ticked(BiosTicks(), 4) || ScreenText() != waiting) {
    ADD_FAILURE() << "the screen moved on before a key was pressed";
    return;
  }
  // Once the key is taken, the batch clears the screen, which on a loaded
  // machine takes a second or two. A key that met the prompt's pause was
  // type-ahead, which the prompt drops: then another.
  while (in_time() && PressKey()) {
    const std::optional<std::uint16_t> pressed = BiosTicks();
    for (std::optional<std::uint16_t> now = pressed; now && in_time();
         now = BiosTicks()) {
      const std::optional<bool> left = KeyLeft();
      const std::optional<std::string> shown = ScreenText();
      if (!left || !shown) return;  // the machine has ended
      if (*shown != waiting) {
        if (*left) ADD_FAILURE() << "the screen moved on, its key not taken";
        return;
      }
      if (static_cast<std::uint16_t>(*now - *pressed) >= 91) {
        if (*left) {
          ADD_FAILURE() << "the key was not taken";
          return;
        }
        break;
      }
      std::this_thread::sleep_for(kPoll);
    }
  }
}

void FreeDosMachine::Finish() {
  ASSERT_NE(child_, nullptr) << "not started";
  const Ended ended = child_->Finish();
  child_.reset();
  monitor_.reset();
  ASSERT_FALSE(ended.killed) << "qemu did not end within " << kTimeLimit.count()
                             << " s, killed: " << Log();
  // OFF.COM's 0, as qemu's isa-debug-exit gives it.
  ASSERT_EQ(ended.status, 1) << "qemu: " << Log();
  const Listing a = boot_.List();
  batch_.ReadBack(
      [&](const std::string& name) -> std::optional<std::string> {
        const auto file = a.find(name);
        if (file == a.end()) return std::nullopt;
        return file->second.bytes;
      },
      "FreeDOS", "");
}

std::string FreeDosMachine::Log() const { return work_.Read("qemu.log"); }

}  // namespace qvd4ren::testing
