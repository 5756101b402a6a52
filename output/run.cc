#include "output/run.h"

#include <new>
#include <optional>

#include "output/fatal_error.h"
#include "output/run_error.h"
#include "output/startup_checks.h"

namespace qvd4ren {

void Run(Env& env, RunBody body) {
  const StartupState state = StartupChecks(env);
  LineWriter writer(env);
  std::optional<RunError> failure;
  try {
    try {
      body(writer);
      writer.EndRun();
    } catch (const std::bad_alloc&) {
      Raise(kOutOfStringSpace, Where::current());
    }
  } catch (const RunError& error) {
    failure = error;
  }
  // Out of the handler, so that the exception is gone when the process ends.
  FatalError(writer, *failure, state.interactive);
}

}  // namespace qvd4ren
