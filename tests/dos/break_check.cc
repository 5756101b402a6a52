// A DOS program for the DOSBox tests: sets DOS's break checking, if asked
// ("BRKCHK ON" or "BRKCHK OFF"), and writes what it is, so that a test can
// see the tool put back the setting it found.
#include <string_view>

#include "runtime/dos/dos_calls.h"
#include "runtime/dos/dos_functions.h"

int main(int argc, char* argv[]) {
  using qvd4ren::dos::CallDos;
  using qvd4ren::dos::kSetBreakChecking;
  const std::string_view setting = argc > 1 ? argv[1] : "";
  if (setting == "ON") {
    CallDos({.ax = kSetBreakChecking, .dx = 1});
  } else if (setting == "OFF") {
    CallDos({.ax = kSetBreakChecking, .dx = 0});
  }
  const bool on =
      (CallDos({.ax = qvd4ren::dos::kGetBreakChecking}).dx & 0xFFU) != 0;
  qvd4ren::dos::WriteStandardOutput(on ? "break on\r\n" : "break off\r\n");
  return 0;
}
