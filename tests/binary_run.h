#ifndef QVD4REN_TESTS_BINARY_RUN_H_
#define QVD4REN_TESTS_BINARY_RUN_H_

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/child_process.h"

namespace qvd4ren::testing {

// A fresh directory under the system's temporary directory, mode 1777,
// removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const;

  // The bytes of a file in it; "<missing>" if there is none.
  [[nodiscard]] std::string Read(const std::string& name) const;
  // Throws when it cannot (tests/test_files.h).
  void Write(const std::string& name, const std::string& bytes) const;
  // Writes it with no write bit at all (0444), as a Sysop freezes a screen.
  void WriteReadOnly(const std::string& name, const std::string& bytes) const;
  [[nodiscard]] bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

// Everything a run could change in `dir`, as text: the kind, mode, size,
// times and bytes of each entry, and the directory's own times.
std::string DirectoryState(const TempDir& dir);

enum class Output {
  kCaptured,  // read into RunResult::output
  // Closed in the tool's process before its main runs, once faketime's
  // library has loaded; at the end, standard error tells where descriptor 1
  // then leads (kDescriptorOneOnNull when all is well).
  kClosed,
  kReaderGone,  // a pipe whose reader has gone
  kFull         // /dev/full, which takes no byte: a full disk
};

// What a run with Output::kClosed tells on standard error at its end when
// the tool put /dev/null at descriptor 1, so that no screen file got it.
inline constexpr const char* kDescriptorOneOnNull =
    "descriptor 1 at the end: /dev/null\n";

struct RunOptions {
  // Local time, for faketime; empty for the real clock, without faketime.
  std::string date = "1994-06-04 12:00:00";
  bool unprivileged = false;  // as nobody, when the tests run as root
  int descriptor_limit = 0;   // 0: unchanged
  int file_size_limit = 0;    // in bytes; 0: unchanged
  std::uint64_t address_space_limit = 0;  // in bytes; 0: unchanged
  bool capture_errors = false;  // into RunResult::errors, else the test's own
  Output output = Output::kCaptured;
  // Where in the directory the tool runs, entered one name at a time, so
  // that it may lie deeper than PATH_MAX or below a directory the tool's
  // user may not search.
  std::string subdirectory{};
  bool directory_removed = false;  // removed just before the tool starts
  // In a mount namespace of its own without /proc, as a chroot or a
  // container may be; as root only.
  bool without_proc = false;
  // NAME=value pairs added to the tool's environment.
  std::vector<std::string> environment{};
  // A library of the tool's build to preload into it.
  std::string preload{};
  // The words after the tool's name.
  std::vector<std::string> arguments{};
};

struct RunResult {
  std::string output;      // everything on standard output
  int status;              // the exit status; 128 + N after signal N
  std::string errors{};    // standard error, if captured
  bool signalled = false;  // ended by a signal
};

// The program the tests run: this build's tool, or the one QVD4REN_TOOL
// names with the words that run it here, such as "qemu-aarch64
// build/arm64/qvd4ren" or "/usr/lib/wine/wine build/windows32/qvd4ren.exe".
struct Tool {
  std::vector<std::string> runner;  // empty: it runs itself
  std::string program;
};
const Tool& TheTool();

// A copy of the tool that any user can run, wherever the build tree lies.
const std::string& SharedToolCopy();
// A copy of `program` that any user can run, for as long as the tests run,
// in the scratch root under the system's temporary directory. Throws,
// saying what to set, where that directory runs no programs (noexec).
std::string SharedCopy(const std::string& program);

// A Windows program, run by wine's loader.
bool UnderWine();
// A program for another processor, run by qemu.
bool UnderQemu();

// Under wine: the tree of the Windows build the program is from.
std::string WindowsBuild();
// Under wine: what goes before the loader: the environment of a prefix of
// the user it runs as.
std::vector<std::string> WineEnvironment(bool unprivileged);
// Under wine: what goes right before the loader: no address-space
// randomisation, which now and then puts a mapping where wine must map
// the shared user data, and wine gives up at once.
std::vector<std::string> WineLoaderPrefix();

// faketime's library, as found when the build was configured: the tests
// preload it themselves, since the wrapper fails at random once killed
// runs have left its semaphores behind (see RemoveClockState).
const std::string& FaketimeLibrary();

// What the tests preload to set the clock: faketime's library, or, where
// the tool's process is a 32-bit one, which faketime's library cannot
// fake, the tests' own (tests/clock_shim.cc).
const std::string& ClockLibrary();

// The library that fails the tool's calls (tests/fault_preload.cc), of
// the tool's build.
std::string FaultPreload();

// The library that starts the tool with standard output closed
// (tests/closed_output_preload.cc), for the process it goes into.
std::string ClosedOutputPreload();

// The runs below are each given this long, then killed with their process
// group, and the test fails: a hung run must not hold up the suite. A run
// takes milliseconds, under wine or qemu up to a few seconds.
std::chrono::seconds RunTimeLimit();

// The argument list that runs the tool with `options`, with faketime's
// library preloaded.
std::vector<std::string> ToolCommand(const RunOptions& options);

// In a new child process: runs `command` in `dir`, or in `subdirectory` of
// it, with no descriptor open above standard error.
[[noreturn]] void ExecTool(const TempDir& dir,
                           const std::vector<std::string>& command,
                           const std::string& subdirectory = {});

// Runs the tool in `dir`, standard input from /dev/null, in a process
// group of its own.
RunResult RunTool(const TempDir& dir, const RunOptions& options = {});

// Runs `command` with the test's own environment, in a process group of
// its own; its exit status.
int RunCommand(const std::vector<std::string>& command);

// Runs `command` in a new child process; does not return.
[[noreturn]] void Exec(const std::vector<std::string>& command);

// True when the tests run as root, so that permissions must be tested as
// another user.
bool RunningAsRoot();

// The words that run a command after them as the user `id` and its group,
// with no other groups; the user needs no account.
std::vector<std::string> AsUser(uid_t id);

// Terminal output as text: without the escape sequences with which wine
// redraws the console.
std::string ScreenText(const std::string& output);

// Under wine: another Windows program holding the file `name` in `dir`
// open, in the mode its name says, for as long as this lives.
enum class Hold {
  kRead,       // reading, writers let in: a node showing the screen
  kDenyWrite,  // reading, writers kept out
  kWrite       // writing, anyone let in: a second run at the same moment
};

class HeldFile {
 public:
  HeldFile(const TempDir& dir, const std::string& name, Hold hold);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  std::unique_ptr<Child> child_;
  int input_ = -1;  // its standard input: closing it lets the file go
};

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_BINARY_RUN_H_
