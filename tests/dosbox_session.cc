/*
 * Queues DOS commands in a batch file and has one headless DOSBox process run them. Mounts,
 * commands and program runs only add lines to the batch, so they take effect in the order of the
 * calls once Start has written it out. Start launches DOSBox with the tools directory as drive D:,
 * and Finish waits for its end and has the batch read back what the steps left there. The numbers
 * that Capture, MountImage and Run return pick out those steps afterwards.
 */
#include "tests/dosbox_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "tests/test_files.h"

namespace qvd4ren::testing {

namespace fs = std::filesystem;

namespace {

// No sound, no devices beyond the console and the disks, and as fast as
// the host allows.
constexpr const char* kConfiguration = R"([sdl]
output=surface
[dosbox]
memsize=4
[cpu]
core=auto
cycles=max
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
xms=false
ems=false
umb=false
)";

constexpr int kTimeLimitSeconds = 60;

}  // namespace

DosBoxSession::DosBoxSession(Options options)
    : options_(std::move(options)),
      batch_("D:\\", DosBatch::Spelling::kLowerCase) {}

DosBoxSession::~DosBoxSession() = default;

void DosBoxSession::Mount(char letter, const std::string& dir) {
  batch_.Command(std::string("mount ") + letter + " " + dir + " > NUL");
}

// Captured rather than sent to NUL like a directory's mount, so that the caller can look in the
// step's output for a refusal.
std::size_t DosBoxSession::MountImage(char letter, const std::string& image) {
  return batch_.Capture(std::string("imgmount ") + letter + " " + image +
                        " -t floppy");
}

void DosBoxSession::Command(const std::string& line) { batch_.Command(line); }

std::size_t DosBoxSession::Capture(const std::string& command) {
  return batch_.Capture(command);
}

void DosBoxSession::AddFile(const std::string& name, const std::string& bytes) {
  WriteFile(tools_ / Upper(name), bytes);
}

// The copy is made once for each upper-case name, so "keys.com" and "KEYS.COM" share one; copying
// again would throw, as copy_file refuses an existing target.
std::string DosBoxSession::Program(const std::string& program) {
  const std::string name = Upper(program);
  if (std::find(copied_.begin(), copied_.end(), name) == copied_.end()) {
    fs::copy_file(DosBuild() + "/" + name, tools_ / name);
    copied_.push_back(name);
  }
  return "D:\\" + name;
}

std::size_t DosBoxSession::Run(char letter, const std::string& program,
                               const std::string& arguments, Output output) {
  const std::string command = Program(program);
  // The program runs from the root of the given drive, so its relative file names mean the board's
  // files; it is found all the same, since Program gives its full path on D:.
  batch_.Command(std::string(1, letter) + ":");
  batch_.Command("cd \\");
  return batch_.Run(command + (arguments.empty() ? "" : " " + arguments),
                    output == Output::kCaptured);
}

void DosBoxSession::Start() {
  // Must be the last line: it closes DOSBox, which would otherwise stay at its prompt until the
  // time limit.
  batch_.Command("exit");
  WriteFile(tools_ / "RUN.BAT", batch_.Text());
  WriteFile(home_ / "dosbox.conf", kConfiguration);
  std::vector<std::string> command;
  // Only root may change its user; for anyone else the session runs as the caller.
  if (options_.unprivileged && RunningAsRoot()) {
    command = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  // Each program becomes the next, so that DOSBox has the child's process
  // number, under which faketime's library keeps its clock state.
  command.insert(
      command.end(),
      {"env", "HOME=" + home_.path(), "SDL_VIDEODRIVER=dummy",
       "SDL_AUDIODRIVER=dummy", "LD_PRELOAD=" + FaketimeLibrary(),
       "FAKETIME=@" + options_.date, "dosbox", "-conf", home_ / "dosbox.conf",
       "-c", "mount d " + tools_.path(), "-c", "D:\\RUN.BAT"});
  child_ = std::make_unique<Child>(
      [&] {
        const int log = open((home_ / "dosbox.log").c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        ExecTool(home_, command);
      },
      std::chrono::seconds(kTimeLimitSeconds));
}

void DosBoxSession::Finish() {
  ASSERT_NE(child_, nullptr) << "not started";
  const Ended ended = child_->Finish();
  // Dropped before the checks, which return at the first failure, so a second Finish reports "not
  // started".
  child_.reset();
  ASSERT_FALSE(ended.killed) << "DOSBox did not end by itself within "
                             << kTimeLimitSeconds << " s, killed: " << Log();
  ASSERT_EQ(ended.status, 0) << "DOSBox: " << Log();
  batch_.ReadBack(
      [&](const std::string& name) -> std::optional<std::string> {
        if (!fs::exists(tools_ / name)) return std::nullopt;
        return ReadFile(tools_ / name);
      },
      "DOSBox", Log());
}

std::string DosBoxSession::Log() const { return home_.Read("dosbox.log"); }

// All are started before the first is waited for, so they run side by side; one that fails does
// not keep the rest from being finished.
void RunSessions(const std::vector<DosBoxSession*>& sessions) {
  for (DosBoxSession* session : sessions) session->Start();
  for (DosBoxSession* session : sessions) session->Finish();
}

}  // namespace qvd4ren::testing
