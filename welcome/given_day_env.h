#ifndef QVD4REN_WELCOME_GIVEN_DAY_ENV_H_
#define QVD4REN_WELCOME_GIVEN_DAY_ENV_H_

#include "host/env.h"

namespace qvd4ren {

// The host `host` with a clock that reads `day` at every call, for a run
// on a day the Sysop names. Every other call is the host's own, so that
// the run's banner, screens, failures and exit status are those of a run
// whose clock reads that day.
class GivenDayEnv final : public Env {
 public:
  GivenDayEnv(Env& host, LocalDate day) : host_(host), day_(day) {}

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
  Env& host_;
  LocalDate day_;
};

}  // namespace qvd4ren

#endif  // QVD4REN_WELCOME_GIVEN_DAY_ENV_H_
