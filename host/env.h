#ifndef QVD4REN_HOST_ENV_H_
#define QVD4REN_HOST_ENV_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace qvd4ren {

// The calendar date of the local clock.
struct LocalDate {
  std::int64_t year;  // any year the clock can give, never overflowing
  int month;          // 1 to 12
  int day;            // 1 to 31
};

// What went wrong in a file operation, in the terms of the tool's failure
// table rather than the host's error codes.
enum class FileFault {
  kNone,
  kNotFound,          // no such file (the directory exists)
  kPathNotFound,      // a directory on the path does not exist
  kAccessDenied,      // refused: read-only file, directory, no permission
  kSharingViolation,  // a lock held by someone else
  kNoDirectoryEntry,  // no room for a new directory entry
  kNoHandles,         // the process or the system has no free handle
  kMediumFull,        // no room for the data
  kWriteProtected,    // the medium is read-only
  kNotReady,          // the device is not ready
  kBadMedium,         // the medium cannot be read
  kWriteFault,        // the device reports a write fault
  kNoDevice,          // the device does not exist
  kDeviceError,       // any other fault of the device
  kOther,             // anything else
};

// A descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;

// What makes a file the same file under any of its names: the device and
// inode on POSIX, the volume serial and file index on Windows.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileId&) const = default;
};

struct OpenResult {
  FileHandle handle = -1;  // valid only when fault is kNone
  FileId id;               // valid only when fault is kNone
  FileFault fault = FileFault::kNone;
};

struct WriteResult {
  std::size_t written = 0;  // bytes the system took, also on failure
  FileFault fault = FileFault::kNone;
};

struct PathResult {
  std::string path;  // valid only when fault is kNone
  FileFault fault = FileFault::kNone;
};

// Everything the tool needs from the host: clock, console, files and the end
// of the process. Tests put doubles in its place.
class Env {
 public:
  virtual ~Env() = default;

  // Today's date on the local clock. Asks the clock at every call. Empty
  // when the clock's time cannot be turned into a local date.
  virtual std::optional<LocalDate> Today() = 0;

  // Passes bytes to standard output at once. Never fails: a failed or short
  // write is dropped, also when standard output is closed or a broken pipe.
  virtual void ConsoleWrite(std::string_view bytes) = 0;
  // True when standard input and standard output are both terminals.
  virtual bool ConsoleIsInteractive() = 0;
  // Waits briefly, drops what was typed ahead, then waits for one keystroke,
  // read whole (every byte an arrow or function key sends), without echo
  // from the start of the wait and with no key raising a signal. The
  // terminal is left as it was found, also when a signal ends or stops the
  // process during the wait; on going on after a stop, the wait goes on.
  virtual void WaitForKeystroke() = 0;

  // `name` resolved against the current directory, as text. kNoDevice when
  // the current directory cannot be read or no longer exists.
  virtual PathResult FullPath(std::string_view name) = 0;
  // Opens the existing file `name` in the current directory for writing,
  // without changing it. kNotFound when there is no such file. A symbolic
  // link, at the name or in the place of a directory on the way, is
  // followed only when it belongs to the user the tool runs as or to root;
  // any other link is kAccessDenied and nothing is written through it, and
  // so is a chain of too many links. A file or link with a second name (a
  // hard link) is kAccessDenied too. The Windows host follows no link.
  virtual OpenResult OpenExisting(const std::string& name) = 0;
  // Creates the missing file `name` in the current directory, empty, and
  // opens it for writing. Never follows a link but one that OpenExisting
  // would follow (a dangling one is created through). A file that has come
  // to exist in the meantime, such as another run's at the same moment, is
  // opened as OpenExisting opens it.
  virtual OpenResult Create(const std::string& name) = 0;
  // Cuts an open file to length zero.
  virtual FileFault Truncate(FileHandle handle) = 0;
  // Hands `bytes` to the file. Success means every byte was taken; otherwise
  // `written` says how many were. kMediumFull when the medium has no room;
  // kNoDevice when a pipe or device takes nothing for about a second.
  virtual WriteResult Write(FileHandle handle, std::string_view bytes) = 0;
  // Closes the handle; it is invalid afterwards whatever the result.
  virtual FileFault Close(FileHandle handle) = 0;

  // Ends the process with `status`.
  [[noreturn]] void Exit(int status) {
    EndProcess(status);
    std::abort();  // EndProcess does not come back
  }

 protected:
  // Ends the process with `status`, or throws; never returns.
  virtual void EndProcess(int status) = 0;
};

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_ENV_H_
