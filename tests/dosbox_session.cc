#include "tests/dosbox_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

std::string Upper(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

}  // namespace

DosBoxSession::DosBoxSession(Options options) : options_(std::move(options)) {
  batch_.emplace_back("@echo off");
}

DosBoxSession::~DosBoxSession() = default;

std::string DosBoxSession::StepName(std::size_t index) const {
  return "D:\\S" + std::to_string(index);
}

void DosBoxSession::Mount(char letter, const std::string& dir) {
  batch_.push_back(std::string("mount ") + letter + " " + dir + " > NUL");
}

std::size_t DosBoxSession::NewStep(bool output, bool status) {
  steps_.emplace_back();
  made_.push_back({output, status});
  return steps_.size() - 1;
}

std::size_t DosBoxSession::MountImage(char letter, const std::string& image) {
  const std::size_t index = NewStep(true, false);
  batch_.push_back(std::string("imgmount ") + letter + " " + image +
                   " -t floppy > " + StepName(index) + ".OUT");
  return index;
}

void DosBoxSession::Command(const std::string& line) { batch_.push_back(line); }

std::size_t DosBoxSession::Capture(const std::string& command) {
  const std::size_t index = NewStep(true, false);
  batch_.push_back(command + " > " + StepName(index) + ".OUT");
  return index;
}

void DosBoxSession::AddFile(const std::string& name, const std::string& bytes) {
  WriteFile(tools_ / Upper(name), bytes);
}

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
  const std::size_t index = NewStep(output == Output::kCaptured, true);
  const std::string out = StepName(index);
  batch_.push_back(std::string(1, letter) + ":");
  batch_.emplace_back("cd \\");
  batch_.push_back(command + (arguments.empty() ? "" : " " + arguments) +
                   (output == Output::kCaptured ? " > " + out + ".OUT" : ""));
  // DOSBox makes the file of a redirection even when IF finds the status
  // lower: what tells is whether ECHO wrote into it.
  for (int level : {1, 2}) {
    batch_.push_back("if errorlevel " + std::to_string(level) + " echo " +
                     std::to_string(level) + " > " + out + ".E" +
                     std::to_string(level));
  }
  return index;
}

void DosBoxSession::Start() {
  batch_.emplace_back("exit");
  std::string batch;
  for (const std::string& line : batch_) batch += line + "\r\n";
  WriteFile(tools_ / "RUN.BAT", batch);
  WriteFile(home_ / "dosbox.conf", kConfiguration);
  std::vector<std::string> command;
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
  child_.reset();
  ASSERT_FALSE(ended.killed) << "DOSBox did not end by itself within "
                             << kTimeLimitSeconds << " s, killed: " << Log();
  ASSERT_EQ(ended.status, 0) << "DOSBox: " << Log();
  // Each file of a step is there once DOSBox has run it, also a status
  // file whose IF found the status lower, which ECHO then left empty.
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    const std::string name = "S" + std::to_string(i);
    auto read = [&](const std::string& file) {
      if (!fs::exists(tools_ / file)) {
        ADD_FAILURE() << "DOSBox did not run step " << i << ": no " << file
                      << ": " << Log();
        return std::string();
      }
      return ReadFile(tools_ / file);
    };
    if (made_[i].output) steps_[i].output = read(name + ".OUT");
    if (made_[i].status) {
      steps_[i].status = !read(name + ".E2").empty()   ? 2
                         : !read(name + ".E1").empty() ? 1
                                                       : 0;
    }
  }
}

std::string DosBoxSession::Log() const { return home_.Read("dosbox.log"); }

void RunSessions(const std::vector<DosBoxSession*>& sessions) {
  for (DosBoxSession* session : sessions) session->Start();
  for (DosBoxSession* session : sessions) session->Finish();
}

}  // namespace qvd4ren::testing
