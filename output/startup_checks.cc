#include "output/startup_checks.h"

#include <new>
#include <string>

#include "output/run_error.h"

namespace qvd4ren {

StartupState StartupChecks(Env& env) {
  try {
    // Called directly, as no compiler may leave such a call out.
    ::operator delete(::operator new(kTextRoom));
  } catch (const std::bad_alloc&) {
    env.ConsoleWrite("\r\n" + std::string(ErrorMessage(kOutOfMemory)) + "\r\n");
    env.Exit(1);
  }
  return {env.ConsoleIsInteractive()};
}

}  // namespace qvd4ren
