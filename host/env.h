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
enum class [[nodiscard]] FileFault{
    kNone,
    kNotFound,          // no such file (the directory exists)
    kExists,            // something stands at the name a create was to take
    kPathNotFound,      // a directory on the path does not exist
    kAccessDenied,      // refused: read-only file, directory, no permission
    kSharingViolation,  // a lock held by someone else
    kNoDirectoryEntry,  // no free entry for a new name in the directory
    kNoHandles,         // the process or the system has no free handle
    kMediumFull,        // no space for the data
    kWriteProtected,    // the medium is read-only
    kNotReady,          // the device is not ready
    kBadMedium,         // the medium cannot be read
    kWriteFault,        // the device reports a write fault
    kNoDevice,          // the device does not exist
    kDeviceError,       // any other fault of the device
    kOther,             // anything else
};

// A descriptor on Linux, a HANDLE on Windows, a file handle on DOS.
using FileHandle = std::intptr_t;

// What makes a file the same file under any of its names, among the files
// open at one time: the device and inode on Linux, the volume serial and
// file index on Windows; on DOS, which has neither, the handle.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileId&) const = default;
};

// What a host found at a name without opening it for writing: what the tool
// judges a file, a link on the way to it, and the directory holding either
// by, before the file is opened or the link followed.
struct FileFacts {
  enum class Kind {
    kRegular,  // a file of data
    kDirectory,
    kFifo,
    kLink,   // a symbolic link, followed only as the judge lets it be
    kOther,  // a socket or device
  };
  // The most that users other than its owner may do with it, by its
  // permission bits or an access control list; root aside, who may do
  // anything.
  enum class Access {
    kNone,
    kRead,   // anything short of writing: read it, search a directory
    kWrite,  // write it; for a directory, make, rename and remove names in it
  };
  Kind kind = Kind::kRegular;
  // Its names in the file system, its link count: 1 where there are no
  // links.
  std::uint32_t names = 1;
  // Marked as writable by nobody: no write permission bit at all, or the
  // read-only attribute.
  bool read_only = false;
  // Belongs to the user the tool runs as or to root; true where the host
  // knows no owners.
  bool trusted_owner = true;
  // kNone where the host knows no other users' rights.
  Access others = Access::kNone;
  // A directory in which a name may be renamed or removed only by the owner
  // of what it names, by the directory's owner and by root.
  bool sticky = false;
  // The host has found that it cannot open the very file it looked at, only
  // whatever has its name by then.
  bool reopened_by_name = false;
};

// The tool's judgement of what a host found at a name, `facts`: kNone to go
// on (to follow the link, or to open the file for writing), else the fault
// it is refused with. Where the host goes by the name itself, to follow a
// link or to open a file by its name again, `directory` is what it found of
// the directory that holds the name, since whoever may write a directory
// may rename what is in it. It is null where the host opens the very file
// it looked at, whatever its name is by then, and where the host reads no
// rights and so cannot tell who may write the directory (Windows): the
// judge then refuses whatever needs it.
using Judge = FileFault (*)(const FileFacts& facts, const FileFacts* directory);

struct [[nodiscard]] OpenResult {
  FileHandle handle = -1;  // valid only when fault is kNone
  FileId id;               // valid only when fault is kNone
  FileFault fault = FileFault::kNone;
};

struct [[nodiscard]] WriteResult {
  std::size_t written = 0;  // bytes the system took, also on failure
  FileFault fault = FileFault::kNone;
};

struct [[nodiscard]] PathResult {
  std::string path;  // valid only when fault is kNone
  FileFault fault = FileFault::kNone;
};

// Everything the tool needs from the host: clock, console, files and the end
// of the process. Tests put doubles in its place. What each call promises
// here holds on every host; what a host adds of its own (the links it
// follows, how long it waits for a pipe, what signals and stops do) its own
// header says.
class Env {
 public:
  virtual ~Env() = default;

  // Today's date on the local clock. Asks the clock at every call. Empty
  // when the clock's time cannot be turned into a local date.
  virtual std::optional<LocalDate> Today() = 0;

  // Passes bytes to standard output at once. True when every byte was
  // taken; false when standard output took only some or none (a full
  // disk, a pipe whose reader has gone), the rest being dropped. A run's
  // own output goes on regardless, as the console is where it reports; the
  // help and version texts, which are nothing but their output, fail.
  virtual bool ConsoleWrite(std::string_view bytes) = 0;
  // Passes bytes to standard error at once: the one line for a command
  // line the tool cannot answer. What it does not take is dropped, as
  // there is no other way to tell.
  virtual void ErrorWrite(std::string_view bytes) = 0;
  // True when standard input and standard output are both the console.
  virtual bool ConsoleIsInteractive() = 0;
  // Waits briefly, drops what was typed ahead, then waits for one keystroke,
  // read whole (every byte a key sends), without echo, and with no key
  // ending or stopping the process. The console is left as it was found.
  virtual void WaitForKeystroke() = 0;

  // `name` resolved against the current directory, as text. kNoDevice when
  // the current directory cannot be read or no longer exists.
  virtual PathResult FullPath(std::string_view name) = 0;
  // Looks at the existing file `name` in the current directory without
  // opening it for writing, and hands what it found to `judge`: each
  // symbolic link on the way, which is followed only when the judge says
  // kNone, and the file at the end. When the judge says kNone for the file,
  // it is opened for writing, unchanged: the very file looked at, or, where
  // a host can open it only by its name again (DOS, where no other user can
  // put something else there meanwhile; Linux without /proc), whatever has
  // the name by then, which it first shows the judge as such
  // (`reopened_by_name`, with the directory's facts). Otherwise nothing is
  // opened and the judge's fault is the result. kNotFound when there is no
  // such file, also when it went, or another took its place, between the
  // look and the open. A host that has no links judges the file alone.
  virtual OpenResult OpenExisting(const std::string& name, Judge judge) = 0;
  // Creates the file `name` in the current directory, empty, and opens it
  // for writing; where the name is a symbolic link with nothing at its end,
  // the file it names, through links judged as OpenExisting judges them,
  // but on a host that creates through no link (Windows) kExists. kExists
  // when something already stands at the name, such as another run's file
  // of a moment ago: nothing is opened, nothing changed. Only a system that
  // has no exclusive create at all (DOS 2) does otherwise, and its host's
  // header says what.
  virtual OpenResult CreateNew(const std::string& name, Judge judge) = 0;
  // Cuts an open file to length zero. A device or pipe has no old content:
  // there it succeeds and cuts nothing.
  virtual FileFault Truncate(FileHandle handle) = 0;
  // Hands `bytes` to the file. Success means every byte was taken.
  // Otherwise the fault says what stopped the write, and `written` how many
  // bytes were taken before it, which stay in the file: kMediumFull when
  // the medium has no space for the rest (so a short write to a file is
  // always this), kNoDevice when a pipe or device takes too long to take
  // them, any other fault as the host met it.
  virtual WriteResult Write(FileHandle handle, std::string_view bytes) = 0;
  // Closes the handle; it is invalid afterwards whatever the result, and a
  // write or close through it is a misuse, which the tests' doubles flag.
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
