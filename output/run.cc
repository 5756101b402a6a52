#include "output/run.h"

#include <new>

#include "output/fatal_error.h"
#include "output/run_error.h"
#include "output/startup_checks.h"

namespace qvd4ren {

namespace {

// Runs `body` to the normal end, which does not come back, or else gives the
// failure that stopped it.
RunError FailureOf(LineWriter& writer, RunBody body) {
  try {
    body(writer);
    writer.EndRun();
  } catch (const RunError& error) {
    return error;
  } catch (const std::bad_alloc&) {
    // Made, not thrown: with no memory left there may be none for another
    // exception.
    return {kOutOfStringSpace, LocationOf(Where::current())};
  }
}

}  // namespace

void Run(Env& env, RunBody body) {
  const StartupState state = StartupChecks(env);
  LineWriter writer(env);
  // Reported outside the handler, so that no exception is alive at the end.
  FatalError(writer, FailureOf(writer, body), state.interactive);
}

}  // namespace qvd4ren
