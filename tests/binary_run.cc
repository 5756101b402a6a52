#include "tests/binary_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "tests/scratch_root.h"
#include "tests/test_files.h"

namespace qvd4ren::testing {

namespace fs = std::filesystem;

TempDir::TempDir() : path_(NewScratchDirectory("dir-").string()) {
  // Open to the unprivileged user of the permission tests, and sticky, as
  // /tmp is, so that no one else may rename what another made here: the
  // tool follows the links of root's, or of its own user's, made here.
  fs::permissions(path_, fs::perms::all | fs::perms::sticky_bit);
}

TempDir::~TempDir() { scratch::RemoveAll(path_); }

std::string TempDir::operator/(const std::string& name) const {
  return path_ + "/" + name;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(*this / name, std::ios::binary);
  if (!in) return "<missing>";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  WriteFile(*this / name, bytes);
}

void TempDir::WriteReadOnly(const std::string& name,
                            const std::string& bytes) const {
  Write(name, bytes);
  fs::permissions(*this / name, fs::perms::owner_read | fs::perms::group_read |
                                    fs::perms::others_read);
}

bool TempDir::Exists(const std::string& name) const {
  return fs::exists(fs::symlink_status(*this / name));
}

std::string DirectoryState(const TempDir& dir) {
  std::vector<std::string> entries = {"."};
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    entries.push_back(entry.path().filename().string());
  }
  std::sort(entries.begin(), entries.end());
  std::ostringstream state;
  for (const std::string& name : entries) {
    struct stat info {};
    if (lstat((dir / name).c_str(), &info) != 0) {
      state << name << ": lstat failed: " << std::strerror(errno) << "\n";
      continue;
    }
    state << name << ": mode " << std::oct << info.st_mode << std::dec << ", "
          << info.st_size << " bytes, modified " << info.st_mtim.tv_sec << "."
          << info.st_mtim.tv_nsec << ", changed " << info.st_ctim.tv_sec << "."
          << info.st_ctim.tv_nsec << "\n";
    if (S_ISREG(info.st_mode)) state << dir.Read(name) << "\n";
  }
  return state.str();
}

bool RunningAsRoot() { return geteuid() == 0; }

std::vector<std::string> AsUser(uid_t id) {
  const std::string number = std::to_string(id);
  return {"setpriv", "--reuid=" + number, "--regid=" + number,
          "--clear-groups"};
}

const Tool& TheTool() {
  static const Tool tool = [] {
    const char* named = std::getenv("QVD4REN_TOOL");
    std::istringstream text(named == nullptr ? "" : named);
    Tool other;
    for (std::string word; text >> word;) other.runner.push_back(word);
    if (other.runner.empty()) return Tool{{}, QVD4REN_BINARY};
    other.program = other.runner.back();
    other.runner.pop_back();
    if (other.program.ends_with(".exe") && other.runner.empty()) {
      throw std::runtime_error(
          "QVD4REN_TOOL: no wine loader before the program");
    }
    return other;
  }();
  return tool;
}

bool UnderWine() { return TheTool().program.ends_with(".exe"); }

namespace {

// The name of the program that runs the tool; empty when it runs itself.
std::string RunnerName() {
  const Tool& tool = TheTool();
  return tool.runner.empty()
             ? ""
             : fs::path(tool.runner.front()).filename().string();
}

}  // namespace

bool UnderQemu() { return RunnerName().starts_with("qemu-"); }

std::string WindowsBuild() {
  return fs::path(TheTool().program).parent_path().string();
}

std::vector<std::string> WineEnvironment(bool unprivileged) {
  // One prefix of nobody's for each loader, as each has its own server,
  // where the link its server's start made leads.
  std::string prefix = WindowsBuild() + "/wine";
  if (unprivileged) {
    const std::string record =
        std::string(QVD4REN_WINE_NOBODY_RECORD) + "-" + RunnerName();
    std::error_code missing;
    prefix = fs::read_symlink(record, missing).string();
    if (missing) {
      throw std::system_error(missing, "no prefix of nobody's: " + record);
    }
  }
  return {"env", "WINEPREFIX=" + prefix, "WINEDEBUG=-all",
          "WINEDLLOVERRIDES=mscoree,mshtml="};
}

std::vector<std::string> WineLoaderPrefix() { return {"setarch", "-R"}; }

std::string SharedCopy(const std::string& program) {
  static const TempDir home;
  // A file system mounted noexec runs no program from it: every run would
  // end with status 126 and no word why.
  struct statvfs mount {};
  if (statvfs(home.path().c_str(), &mount) == 0 &&
      (mount.f_flag & ST_NOEXEC) != 0) {
    throw std::runtime_error(
        "the tests run their programs from copies in " + home.path() +
        ", on a file system mounted noexec, where no program runs: set "
        "TMPDIR to a directory on one that runs programs");
  }
  std::string path = home / fs::path(program).filename().string();
  if (!fs::exists(path)) {
    fs::copy_file(program, path);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  }
  return path;
}

const std::string& SharedToolCopy() {
  static const std::string copy = SharedCopy(TheTool().program);
  return copy;
}

const std::string& FaketimeLibrary() {
  static const std::string library = QVD4REN_FAKETIME_LIBRARY;
  return library;
}

namespace {

// Whether `name`, a path or a program found on PATH, is a 32-bit program.
bool Is32Bit(const std::string& name) {
  std::string path = name;
  if (name.find('/') == std::string::npos) {
    const char* search = std::getenv("PATH");
    std::istringstream dirs(search == nullptr ? "" : search);
    for (std::string dir; std::getline(dirs, dir, ':');) {
      dir.append("/").append(name);
      if (access(dir.c_str(), X_OK) == 0) {
        path = dir;
        break;
      }
    }
  }
  std::ifstream in(path, std::ios::binary);
  char ident[5] = {};
  in.read(ident, sizeof ident);
  constexpr char kElf32[] = {'\x7F', 'E', 'L', 'F', 1};
  return in && std::equal(std::begin(ident), std::end(ident), kElf32);
}

}  // namespace

const std::string& ClockLibrary() {
  static const std::string library = [] {
    const Tool& tool = TheTool();
    // The clock library goes into the process that the runner, if any,
    // becomes: qemu asks its own C library for the guest's time.
    const std::string& process =
        tool.runner.empty() ? tool.program : tool.runner.front();
    // For ld.so to expand: the host's both kinds of process have one.
    return Is32Bit(process) ? std::string(QVD4REN_HOST_PRELOADS) +
                                  "/$LIB/libqvd4ren_clock.so"
                            : FaketimeLibrary();
  }();
  return library;
}

std::string ClosedOutputPreload() {
  if (UnderQemu()) {
    return (fs::path(TheTool().program).parent_path() /
            "libqvd4ren_closed_output_preload.so")
        .string();
  }
  return std::string(QVD4REN_HOST_PRELOADS) +
         "/$LIB/libqvd4ren_closed_output_preload.so";
}

std::string FaultPreload() {
  if (TheTool().program == QVD4REN_BINARY) return QVD4REN_FAULT_PRELOAD;
  return (fs::path(TheTool().program).parent_path() /
          "libqvd4ren_fault_preload.so")
      .string();
}

std::vector<std::string> ToolCommand(const RunOptions& options) {
  std::vector<std::string> command;
  if (options.without_proc) {
    command = {"unshare",
               "--mount",
               "--propagation",
               "private",
               "sh",
               "-c",
               R"(umount -l /proc && exec "$0" "$@")"};
  }
  const bool unprivileged = options.unprivileged && RunningAsRoot();
  if (unprivileged) {
    const std::vector<std::string> nobody = AsUser(65534);
    command.insert(command.end(), nobody.begin(), nobody.end());
  }
  if (UnderWine()) {
    const std::vector<std::string> wine = WineEnvironment(unprivileged);
    command.insert(command.end(), wine.begin(), wine.end());
  }
  // The libraries of the tool's own build go into its process: under qemu
  // the guest, which qemu gives them to, while the clock library goes into
  // qemu, which reads the clock for the guest.
  std::string own = options.preload;
  if (options.output == Output::kClosed) {
    // Before faketime's library, so that it starts after it.
    own = ClosedOutputPreload() + (own.empty() ? "" : ":" + own);
  }
  std::string preload = UnderQemu() ? "" : own;
  std::vector<std::string> variables;
  if (!options.date.empty()) {
    // A frozen clock: the dates at the edge of a day must not run over. The
    // library goes in without the wrapper, which names a semaphore after its
    // process id and gives up when a killed run left one of that name
    // behind.
    preload += (preload.empty() ? "" : ":") + ClockLibrary();
    variables.push_back("FAKETIME=" + options.date);
  }
  if (!preload.empty()) variables.push_back("LD_PRELOAD=" + preload);
  variables.insert(variables.end(), options.environment.begin(),
                   options.environment.end());
  if (!variables.empty()) {
    command.emplace_back("env");
    command.insert(command.end(), variables.begin(), variables.end());
  }
  if (options.descriptor_limit > 0 || options.file_size_limit > 0 ||
      options.address_space_limit > 0) {
    command.emplace_back("prlimit");
    for (const auto& [flag, value] :
         {std::pair<const char*, std::uint64_t>{
              "--nofile=",
              static_cast<std::uint64_t>(options.descriptor_limit)},
          std::pair<const char*, std::uint64_t>{
              "--fsize=", static_cast<std::uint64_t>(options.file_size_limit)},
          std::pair<const char*, std::uint64_t>{"--as=",
                                                options.address_space_limit}}) {
      if (value > 0) {
        const std::string limit = std::to_string(value);
        std::string argument = flag;
        argument.append(limit).append(":").append(limit);  // soft:hard
        command.push_back(argument);
      }
    }
  }
  if (options.directory_removed) {
    command.insert(command.end(),
                   {"sh", "-c", R"(rmdir "$PWD" && exec "$0" "$@")"});
  }
  if (UnderWine()) {
    for (const std::string& word : WineLoaderPrefix()) command.push_back(word);
  }
  command.insert(command.end(), TheTool().runner.begin(),
                 TheTool().runner.end());
  if (UnderQemu()) {
    if (own.empty()) {
      command.insert(command.end(), {"-U", "LD_PRELOAD"});
    } else {
      command.insert(command.end(), {"-E", "LD_PRELOAD=" + own});
    }
  }
  command.push_back(SharedToolCopy());
  command.insert(command.end(), options.arguments.begin(),
                 options.arguments.end());
  return command;
}

[[noreturn]] void Exec(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& arg : command) {
    argv.push_back(const_cast<char*>(arg.c_str()));  // NOLINT: execvp's type
  }
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

namespace {

// Reads both pipes to their ends, whichever the child fills first, and
// closes them; -1 for no pipe. False when `deadline` came first.
bool ReadBoth(int out, std::string& output, int err, std::string& errors,
              Clock::time_point deadline) {
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* into[2] = {&output, &errors};
  int open = (out >= 0 ? 1 : 0) + (err >= 0 ? 1 : 0);
  while (open > 0) {
    const int ready = poll(fds, 2, MillisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& left : fds) {
    if (left.fd >= 0) close(left.fd);
  }
  return open == 0;
}

// The end of a run of `command`, which fails the test when the run was
// killed at its deadline.
Ended EndOf(Child& child, const std::vector<std::string>& command) {
  const Ended ended = child.Finish();
  if (ended.killed) {
    std::string words;
    for (const std::string& word : command) words += " " + word;
    ADD_FAILURE() << "still running after " << RunTimeLimit().count()
                  << " s, killed with its process group:" << words;
  }
  return ended;
}

}  // namespace

[[noreturn]] void ExecTool(const TempDir& dir,
                           const std::vector<std::string>& command,
                           const std::string& subdirectory) {
  close_range(3, ~0U, 0);
  if (chdir(dir.path().c_str()) != 0) _exit(126);
  std::istringstream names(subdirectory);
  for (std::string name; std::getline(names, name, '/');) {
    if (chdir(name.c_str()) != 0) _exit(126);
  }
  Exec(command);
}

std::chrono::seconds RunTimeLimit() {
  return std::chrono::seconds(TheTool().runner.empty() ? 10 : 60);
}

int RunCommand(const std::vector<std::string>& command) {
  Child child([&] { Exec(command); }, RunTimeLimit());
  return EndOf(child, command).status;
}

RunResult RunTool(const TempDir& dir, const RunOptions& options) {
  const std::vector<std::string> command = ToolCommand(options);
  int pipe_fds[2];
  int error_fds[2] = {-1, -1};
  if (pipe(pipe_fds) != 0 || (options.capture_errors && pipe(error_fds) != 0)) {
    throw std::system_error(errno, std::generic_category(), "pipe");
  }
  if (options.output == Output::kReaderGone) {
    close(pipe_fds[0]);
    pipe_fds[0] = -1;
  }
  Child child(
      [&] {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(options.output == Output::kFull ? open("/dev/full", O_WRONLY)
                                             : pipe_fds[1],
             STDOUT_FILENO);
        if (options.capture_errors) dup2(error_fds[1], STDERR_FILENO);
        ExecTool(dir, command, options.subdirectory);
      },
      RunTimeLimit());
  close(pipe_fds[1]);
  if (options.capture_errors) close(error_fds[1]);
  RunResult result{"", -1, ""};
  // Both ends, or a descendant that kept an output open: then the run is
  // killed, at the deadline.
  if (!ReadBoth(pipe_fds[0], result.output, error_fds[0], result.errors,
                child.deadline())) {
    child.Kill(SIGKILL);
  }
  const Ended ended = EndOf(child, command);
  result.status = ended.status;
  result.signalled = ended.signalled;
  return result;
}

std::string ScreenText(const std::string& output) {
  // A control sequence (ESC [, parameters, one final byte) or an operating
  // system command (ESC ], text, BEL). Cursor forward (C) stands for the
  // spaces it skips; the others draw nothing.
  static const std::regex kSequence(
      "\x1B(?:\\[([0-9;?]*)([@-~])|\\][^\x07]*\x07)");
  std::string text;
  auto rest = output.cbegin();
  for (std::sregex_iterator it(output.begin(), output.end(), kSequence), end;
       it != end; ++it) {
    text.append(rest, (*it)[0].first);
    if ((*it)[2] == "C") {
      const std::string count = (*it)[1];
      text.append(count.empty() ? 1 : std::stoul(count), ' ');
    }
    rest = (*it)[0].second;
  }
  text.append(rest, output.cend());
  // A carriage return again, where the cursor stands at the start already,
  // shows nothing.
  text.erase(std::unique(text.begin(), text.end(),
                         [](char a, char b) { return a == '\r' && b == '\r'; }),
             text.end());
  return text;
}

HeldFile::HeldFile(const TempDir& dir, const std::string& name, Hold hold) {
  static constexpr const char* kModes[] = {"read", "deny-write", "write"};
  std::vector<std::string> command = WineEnvironment(false);
  for (const std::string& word : WineLoaderPrefix()) command.push_back(word);
  command.insert(command.end(), {TheTool().runner.front(),
                                 WindowsBuild() + "/qvd4ren_hold_file.exe",
                                 kModes[static_cast<int>(hold)], name});
  int input[2];
  int output[2];
  if (pipe(input) != 0 || pipe(output) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe");
  }
  // Held through the runs of a test, each within its own limit.
  child_ = std::make_unique<Child>(
      [&] {
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        ExecTool(dir, command);
      },
      4 * RunTimeLimit());
  close(input[0]);
  close(output[1]);
  input_ = input[1];
  const std::string said =
      ReadUntil(output[0], "held\n", Clock::now() + RunTimeLimit());
  close(output[0]);
  if (!said.ends_with("held\n")) {
    close(input_);
    child_.reset();
    throw std::runtime_error("the file could not be held: " + said);
  }
}

HeldFile::~HeldFile() {
  close(input_);
  (void)child_->Finish();
}

}  // namespace qvd4ren::testing
