#include "output/run.h"

#include <new>

#include "output/fatal_error.h"
#include "output/run_error.h"
#include "output/startup_checks.h"

namespace qvd4ren {

namespace {

// The run that a lack of memory ends. Process-wide, since the handler for
// it takes no argument.
LineWriter* g_running = nullptr;

void OutOfStringSpace() {
  Raise(*g_running, kOutOfStringSpace, Where::current());
}

// Makes `writer` the run that a lack of memory ends, for as long as this
// lives. The run ends the process before it goes, but a test double may
// end it by unwinding. LineWriter::OpenOutput sets the handler aside while
// it makes a file record, for which no memory is error 7, not 14.
class RunningWriter {
 public:
  explicit RunningWriter(LineWriter& writer)
      : outer_(g_running), outer_handler_(std::set_new_handler(nullptr)) {
    g_running = &writer;
    std::set_new_handler(OutOfStringSpace);
  }
  ~RunningWriter() {
    std::set_new_handler(outer_handler_);
    g_running = outer_;
  }
  RunningWriter(const RunningWriter&) = delete;
  RunningWriter& operator=(const RunningWriter&) = delete;

 private:
  LineWriter* outer_;
  std::new_handler outer_handler_;
};

}  // namespace

void Run(Env& env, RunBody body, std::size_t text_memory) {
  const StartupState state = StartupChecks(env, text_memory);
  LineWriter writer(env, state.interactive);
  const RunningWriter running(writer);
  body(writer);
  writer.EndRun();
}

}  // namespace qvd4ren
