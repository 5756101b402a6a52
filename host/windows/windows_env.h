#ifndef QVD4REN_HOST_WINDOWS_WINDOWS_ENV_H_
#define QVD4REN_HOST_WINDOWS_WINDOWS_ENV_H_

#include "host/env.h"

namespace qvd4ren {

// The host on Windows: the local clock, the standard handles, the current
// directory. Constructing it readies the process for that: the system's
// critical-error dialog is off, so that a drive that is not ready fails the
// call instead of asking; a standard handle the process was not given is
// set to NUL, so that no output file can take its value; and a console
// shows code page 437 until the process ends.
//
// The files: readers and other writers may keep them open, one that keeps
// writers out gives a sharing violation; a symbolic link or junction at the
// name is never followed, and a file with a second name (a hard link) is
// never opened (both kAccessDenied).
class WindowsEnv final : public Env {
 public:
  WindowsEnv();

  std::optional<LocalDate> Today() override;
  void ConsoleWrite(std::string_view bytes) override;
  bool ConsoleIsInteractive() override;
  void WaitForKeystroke() override;
  PathResult FullPath(std::string_view name) override;
  OpenResult OpenExisting(const std::string& name) override;
  OpenResult Create(const std::string& name) override;
  FileFault Truncate(FileHandle handle) override;
  WriteResult Write(FileHandle handle, std::string_view bytes) override;
  FileFault Close(FileHandle handle) override;

 protected:
  void EndProcess(int status) override;
};

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_WINDOWS_WINDOWS_ENV_H_
