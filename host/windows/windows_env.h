#ifndef QVD4REN_HOST_WINDOWS_WINDOWS_ENV_H_
#define QVD4REN_HOST_WINDOWS_WINDOWS_ENV_H_

#include "host/env.h"

namespace qvd4ren {

struct Win32Calls;  // win32_calls.h

// The host on Windows: the local clock, the standard handles, the current
// directory. Constructing it readies the process for that: the system's
// critical-error dialog is off, so that a drive that is not ready fails the
// call instead of asking; a standard handle the process was not given is
// set to NUL, so that no output file can take its value; and a console
// shows code page 437 until the process ends.
//
// The files: readers and other writers may keep them open, one that keeps
// writers out gives a sharing violation. What stands at a name is looked at
// for its attributes only; this host reads no owners or rights, so it shows
// the judge no directory: a symbolic link or junction at the name is shown
// as a link, which the tool's judge then refuses (output/opening.h,
// docs/chosen-on-purpose.md), and one that a judge lets be is followed by
// the system to its end. The file judged is opened again for writing as the
// very file looked at (ReOpenFile), or, where a file system filter keeps it,
// by its name, and then only if it is still the file looked at. A create
// never goes through a link: one at the name is kExists. No pipe can stand
// at a name in a directory, so a write never waits for a reader. At the key
// prompt Ctrl+C is a key, and a console event that ends the process puts the
// console back first (windows_console.h).
class WindowsEnv final : public Env {
 public:
  // On the system's own calls.
  WindowsEnv();
  // On the calls of `calls`, a double's in tests, which the console's
  // event handler uses too until another WindowsEnv is made.
  explicit WindowsEnv(const Win32Calls& calls);

  std::optional<LocalDate> Today() override;
  bool ConsoleWrite(std::string_view bytes) override;
  void ErrorWrite(std::string_view bytes) override;
  bool ConsoleIsInteractive() override;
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
  const Win32Calls& calls_;
};

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_WINDOWS_WINDOWS_ENV_H_
