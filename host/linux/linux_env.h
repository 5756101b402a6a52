#ifndef QVD4REN_HOST_LINUX_LINUX_ENV_H_
#define QVD4REN_HOST_LINUX_LINUX_ENV_H_

#include "host/env.h"

namespace qvd4ren {

// The host on Linux: the local clock, file descriptors 0 and 1, the current
// directory. Constructing it readies the process for that: a closed
// standard descriptor is reopened on /dev/null, so that no output file can
// take its number, and a broken pipe or a file size limit turns into a
// failed write rather than a signal.
class LinuxEnv final : public Env {
 public:
  LinuxEnv();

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

#endif  // QVD4REN_HOST_LINUX_LINUX_ENV_H_
