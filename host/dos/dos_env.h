#ifndef QVD4REN_HOST_DOS_DOS_ENV_H_
#define QVD4REN_HOST_DOS_DOS_ENV_H_

#include <cstddef>
#include <cstdint>

#include "host/env.h"
#include "runtime/dos/memory_budget.h"

namespace qvd4ren {

// The host on DOS 2.10 and later: the DOS clock, the standard handles (of
// which standard error, handle 2, is the console, as the command line's ">"
// redirects only standard output) and files by handle calls in the current
// directory. Constructing it readies
// DOS for the run, in this order: the kind of the standard handles is
// found; break checking is saved and switched off, and so is the
// console's checking for a break as it is written (raw mode); a device
// failure fails the call that met it and is never put to the user as a
// question. Every end of the process puts the break settings back.
//
// The files: DOS has no links, no second names, no owners and no FIFOs,
// and no way to open the very file it looked at: an existing file is
// judged by its attributes (read-only, directory) and then opened by its
// name again. That is safe on DOS, which has no other users: the judge is
// shown a directory no one else may write, as none can; the only other
// writer a board's directory has is another node of the board, which
// writes the same screens. Having no inode numbers either, two names of
// one file are found out by their full paths, as DOS resolves them; a
// file's FileId is its handle, which tells it from every other open file.
// A create is exclusive on DOS 3 and later (5Bh, whose "file exists" is
// kExists); DOS 2 has only the create that cuts a file already there, so
// there CreateNew never gives kExists and cuts what another node made a
// moment ago. Writes go to disks and DOS devices, which never leave a write
// waiting for a reader. At the key prompt Ctrl-C and Ctrl-Break are keys
// like any other.
class DosEnv final : public Env {
 public:
  // The memory a run needs free at its start, in the heap that shares the
  // program's segment with its code and stack; the start-up code made sure
  // of it already.
  static constexpr std::size_t kTextMemory = dos::kLeastHeap;

  DosEnv();

  std::optional<LocalDate> Today() override;
  bool ConsoleWrite(std::string_view bytes) override;
  void ErrorWrite(std::string_view bytes) override;
  bool ConsoleIsInteractive() override { return interactive_; }
  void WaitForKeystroke() override;
  PathResult FullPath(std::string_view name) override;
  OpenResult OpenExisting(const std::string& name, Judge judge) override;
  OpenResult CreateNew(const std::string& name, Judge judge) override;
  FileFault Truncate(FileHandle handle) override;
  WriteResult Write(FileHandle handle, std::string_view bytes) override;
  FileFault Close(FileHandle handle) override;

 protected:
  void EndProcess(int status) override;

 private:
  std::uint8_t major_version_;
  bool interactive_;
};

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_DOS_DOS_ENV_H_
