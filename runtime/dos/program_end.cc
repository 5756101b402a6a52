// The end of the DOS program, after main has started: plain C++ over the
// way into DOS, so that the native unit tests run it too.
#include "runtime/dos/dos_calls.h"
#include "runtime/dos/startup.h"

namespace qvd4ren::dos {

namespace {

// What SetEndHandler set.
void (*g_end_handler)() = nullptr;

}  // namespace

void SetEndHandler(void (*handler)()) { g_end_handler = handler; }

void EndProgram(std::uint8_t status) {
  if (g_end_handler != nullptr) {
    g_end_handler();
  }
  Terminate(status);
}

}  // namespace qvd4ren::dos
