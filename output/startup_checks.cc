#include "output/startup_checks.h"

#include <new>
#include <string>

#include "output/run_error.h"

namespace qvd4ren {

StartupState StartupChecks(Env& env) {
  try {
    std::string room;
    room.reserve(kTextRoom);
  } catch (const std::bad_alloc&) {
    env.ConsoleWrite("\r\n" + std::string(ErrorMessage(kOutOfMemory)) + "\r\n");
    env.Exit(1);
  }
  return {env.ConsoleIsInteractive()};
}

}  // namespace qvd4ren
