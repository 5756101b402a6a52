// A DOS program for the DOSBox tests: sets DOS's break checking, if asked
// ("BRKCHK ON" or "BRKCHK OFF"), and writes what it is, so that a test can
// see the tool put back the setting it found.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/dos/dos_calls.h"

int main() {
  using qvd4ren::dos::CallDos;
  // The command line, in the program segment prefix at 80h of the
  // segment: its length, then its characters.
  char tail[128];
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const auto* prefix = reinterpret_cast<const char*>(std::uintptr_t{0x80});
  std::memcpy(tail, prefix, sizeof tail);
  const std::string_view line(tail + 1, static_cast<unsigned char>(tail[0]));
  if (line.find("ON") != std::string_view::npos) {
    CallDos({.ax = 0x3301, .dx = 1});
  } else if (line.find("OFF") != std::string_view::npos) {
    CallDos({.ax = 0x3301, .dx = 0});
  }
  const bool on = (CallDos({.ax = 0x3300}).dx & 0xFFU) != 0;
  const std::string_view said = on ? "break on\r\n" : "break off\r\n";
  CallDos({.ax = 0x4000,
           .bx = 1,
           .cx = static_cast<std::uint16_t>(said.size()),
           .dx = qvd4ren::dos::Offset(said.data())});
  return 0;
}
