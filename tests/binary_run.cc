#include "tests/binary_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace qvd4ren::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "qvd4ren-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
  // Open to the unprivileged user of the permission tests.
  fs::permissions(path_, fs::perms::all);
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::permissions(path_, fs::perms::all, ignored);
  fs::remove_all(path_, ignored);
}

std::string TempDir::operator/(const std::string& name) const {
  return path_ + "/" + name;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(*this / name, std::ios::binary);
  if (!in) return "<missing>";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(*this / name, std::ios::binary) << bytes;
}

bool TempDir::Exists(const std::string& name) const {
  return fs::exists(fs::symlink_status(*this / name));
}

bool RunningAsRoot() { return geteuid() == 0; }

const std::string& SharedToolCopy() {
  static const std::string copy = [] {
    static TempDir home;
    std::string path = home / "qvd4ren";
    fs::copy_file(QVD4REN_BINARY, path);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    return path;
  }();
  return copy;
}

std::vector<std::string> ToolCommand(const RunOptions& options) {
  std::vector<std::string> command;
  if (options.unprivileged && RunningAsRoot()) {
    command = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  // A frozen clock: the dates at the edge of a day must not run over.
  command.insert(command.end(), {"faketime", "-f", options.date});
  if (options.descriptor_limit > 0 || options.file_size_limit > 0) {
    command.emplace_back("prlimit");
    for (const auto& [flag, value] :
         {std::pair{"--nofile=", options.descriptor_limit},
          std::pair{"--fsize=", options.file_size_limit}}) {
      if (value > 0) {
        const std::string limit = std::to_string(value);
        std::string argument = flag;
        argument.append(limit).append(":").append(limit);  // soft:hard
        command.push_back(argument);
      }
    }
  }
  if (options.output == Output::kClosed) {
    // Closed behind faketime, which needs standard output itself.
    command.insert(command.end(), {"sh", "-c", "exec \"$0\" >&-"});
  }
  command.push_back(SharedToolCopy());
  return command;
}

[[noreturn]] void ExecTool(const TempDir& dir,
                           const std::vector<std::string>& command) {
  close_range(3, ~0U, 0);
  if (chdir(dir.path().c_str()) != 0) _exit(126);
  std::vector<char*> argv;
  for (const std::string& arg : command) {
    argv.push_back(const_cast<char*>(arg.c_str()));  // NOLINT: execvp's type
  }
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

namespace {

int StatusOf(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

RunResult RunTool(const TempDir& dir, const RunOptions& options) {
  const std::vector<std::string> command = ToolCommand(options);
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  if (options.output == Output::kReaderGone) close(pipe_fds[0]);
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(pipe_fds[1], STDOUT_FILENO);
    ExecTool(dir, command);
  }
  close(pipe_fds[1]);
  RunResult result{"", -1};
  if (options.output != Output::kReaderGone) {
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
      result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipe_fds[0]);
  }
  result.status = StatusOf(child);
  return result;
}

}  // namespace qvd4ren::testing
