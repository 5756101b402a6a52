#ifndef QVD4REN_HOST_LINUX_LINUX_ENV_H_
#define QVD4REN_HOST_LINUX_LINUX_ENV_H_

#include "host/env.h"
#include "host/linux/reader_wait.h"

namespace qvd4ren {

// The host on Linux: the local clock, file descriptors 0 and 1, the current
// directory. Constructing it readies the process for that: a closed
// standard descriptor is reopened on /dev/null, so that no output file can
// take its number, and a broken pipe or a file size limit turns into a
// failed write rather than a signal.
//
// Its own ways. The files: a symbolic link, at the name or on the way, is
// followed only as the judge lets it be, at most 40 in a row; a file is
// looked at without being opened and then opened through the look, or by
// its name where /proc is missing and the judge lets it be (safe_open.h).
// A FIFO or device is written without ever blocking: a write is kNoDevice
// once it has taken none of the tool's bytes for a second, or once the run
// has waited five seconds in all (reader_wait.h). At the key prompt, a signal
// whose default action ends or stops the process puts the terminal back
// first, and going on after a stop takes the one-key mode again
// (keystroke.h).
class LinuxEnv final : public Env {
 public:
  LinuxEnv();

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
  ReaderWait reader_;
};

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_LINUX_LINUX_ENV_H_
