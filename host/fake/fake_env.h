#ifndef QVD4REN_HOST_FAKE_FAKE_ENV_H_
#define QVD4REN_HOST_FAKE_FAKE_ENV_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/env.h"

namespace qvd4ren {

// Thrown by FakeEnv::Exit in place of ending the process.
struct ExitCalled {
  int status;
};

// The status `action` ends the process with, through a FakeEnv; -1 when it
// returns instead.
int ExitStatusOf(const std::function<void()>& action);

// A host in memory for tests: a clock set to any date, a console that
// records its bytes, and a directory of files whose operations can be made
// to fail or to write short.
class FakeEnv : public Env {
 public:
  static constexpr std::string_view kDirectory = "/board/";
  // Where the file `name` of the current directory is kept.
  static std::string PathOf(std::string_view name) {
    return std::string(kDirectory) + std::string(name);
  }

  // Empty: the clock gives no local date.
  std::optional<LocalDate> today = LocalDate{1994, 6, 4};
  int clock_reads = 0;

  std::string console;
  // Bytes standard output can still take, if limited, as a full disk: a
  // write beyond it is short.
  std::optional<std::size_t> console_free_bytes;
  std::string errors;  // standard error
  bool interactive = false;
  int keystrokes_waited = 0;

  // Files by full path.
  std::map<std::string, std::string> files;
  // What a look finds at a name, by full path, where it is not what is
  // usual: a file (usually a plain writable one with one name), a link
  // (usually root's, with one name) or a directory, by its path without
  // the final slash, such as "/board" for the current one (usually one that
  // no one but root and the tool's user may write).
  std::map<std::string, FileFacts> facts;
  // Links the host follows, by full path: a name here stands for the name
  // it leads to, which may be a link again, or missing. Each link is
  // judged, with its directory, before it is followed.
  std::map<std::string, std::string> links;
  // Second names, by full path: each is another name of the file at the
  // full path it leads to, which shows one more name for each.
  std::map<std::string, std::string> second_names;
  // As a host that reads no rights (Windows): no link is shown to the
  // judge with its directory.
  bool shows_directories = true;
  // Files that another run makes between the tool's look and its create,
  // by full path: each comes to exist, with its content, just before the
  // first create of its name.
  std::map<std::string, std::string> made_meanwhile;
  // The facts each judged file or link was judged by, in order.
  std::vector<FileFacts> judged;
  // Every successful data write: the path and how many bytes.
  struct Piece {
    std::string path;
    std::size_t size;
  };
  std::vector<Piece> writes;
  // Every file operation in order: "create WELCOME.ANS", "open
  // WELCOME.ANS", "refuse WELCOME.ANS", "write WELCOME.ANS 512", "close
  // WELCOME.ANS", with the file's name only.
  std::vector<std::string> history;

  // Faults to inject, by full path. A fault is reported once and then
  // cleared, except `free_bytes`, which stays.
  std::map<std::string, FileFault> open_fault, create_fault, truncate_fault,
      write_fault, close_fault;
  std::optional<FileFault> path_fault;
  // Bytes the medium can still take, if limited: a write beyond it takes
  // what fits and finds the medium full.
  std::optional<std::size_t> free_bytes;

  // Host operations so far (clock, path, open, create, truncate, write,
  // close; a look and the open that follows it are one), counted from 0,
  // and the one to fail, if any, with which fault.
  // With `fail_short`, a write that fails first takes half of its bytes;
  // with `fail_with` kNone the rest finds the medium full, as a host
  // answers a plain short write.
  std::size_t operations = 0;
  std::optional<std::size_t> fail_operation;
  FileFault fail_with = FileFault::kDeviceError;
  bool fail_short = false;

  // Every host operation counted, in order.
  enum class Call { kClock, kPath, kOpen, kCreate, kTruncate, kWrite, kClose };
  struct Operation {
    Call call;
    std::string file;  // the file's name; empty for the clock
  };
  std::vector<Operation> operation_log;

  std::optional<LocalDate> Today() override;
  bool ConsoleWrite(std::string_view bytes) override;
  void ErrorWrite(std::string_view bytes) override;
  bool ConsoleIsInteractive() override { return interactive; }
  void WaitForKeystroke() override;
  PathResult FullPath(std::string_view name) override;
  OpenResult OpenExisting(const std::string& name, Judge judge) override;
  OpenResult CreateNew(const std::string& name, Judge judge) override;
  FileFault Truncate(FileHandle handle) override;
  WriteResult Write(FileHandle handle, std::string_view bytes) override;
  FileFault Close(FileHandle handle) override;

  // The full path of the file that `path` names, through a second name.
  [[nodiscard]] std::string FileNamed(const std::string& path) const;
  // Handles open now.
  [[nodiscard]] std::size_t open_handles() const { return handles_.size(); }

  // A call through a handle that is not open (a write, cut or close after
  // its close) is no host's case but a fault of the caller: it throws this.
  struct Misuse : std::logic_error {
    using std::logic_error::logic_error;
  };

 protected:
  void EndProcess(int status) override;

 private:
  struct Handle {
    std::string path;
    std::size_t position = 0;
  };
  OpenResult NewHandle(const std::string& path);
  // The open handle `handle`, for `call`; Misuse if it is not open.
  Handle& Opened(FileHandle handle, std::string_view call);
  // Writes `bytes` at the handle's position; how many.
  std::size_t Put(Handle& open, std::string_view bytes);
  // Counts one operation on `path`; true if it is the one to fail.
  bool Failing(Call call, const std::string& path = "");
  // The fault to give: the one of the failing operation, else the one
  // waiting in `faults` for `path`, if any.
  FileFault Injected(Call call, const std::string& path,
                     std::map<std::string, FileFault>& faults);
  // The facts of what stands at `path`, found as `kind` unless `facts`
  // says more.
  [[nodiscard]] FileFacts FactsAt(const std::string& path,
                                  FileFacts::Kind kind) const;
  // What was `found` at `path`, judged with the facts of the directory
  // holding it where a host goes by the name: for a link, and for a file it
  // opens by its name again.
  FileFault Judged(Judge judge, const std::string& path,
                   const FileFacts& found);
  // The name a full path stands for, through the links `judge` lets be
  // followed; else the fault of the link it refused.
  struct Followed {
    std::string path;
    FileFault fault = FileFault::kNone;
  };
  Followed Follow(const std::string& path, Judge judge);
  void Note(std::string_view what, const std::string& path,
            std::string_view detail = "");

  std::map<FileHandle, Handle> handles_;
  std::map<std::string, std::uint64_t> ids_;
  FileHandle next_handle_ = 3;
};

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_FAKE_FAKE_ENV_H_
