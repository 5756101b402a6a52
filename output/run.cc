#include "output/run.h"

#include <new>

#include "output/fatal_error.h"
#include "output/run_error.h"
#include "output/startup_checks.h"

namespace qvd4ren {

void Run(Env& env, RunBody body) {
  const StartupState state = StartupChecks(env);
  LineWriter writer(env);
  try {
    try {
      body(writer);
      writer.EndRun();
    } catch (const std::bad_alloc&) {
      Raise(kOutOfStringSpace, Where::current());
    }
  } catch (const RunError& error) {
    FatalError(writer, error, state.interactive);
  }
}

}  // namespace qvd4ren
