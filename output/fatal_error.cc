#include "output/fatal_error.h"

#include <cstdint>
#include <string>

namespace qvd4ren {

namespace {

std::string Hex4(std::uint16_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string hex(4, '0');
  for (std::size_t i = 4; i-- > 0;) {
    hex[i] = kDigits[value & 0xFU];
    value = static_cast<std::uint16_t>(value >> 4U);
  }
  return hex;
}

void KeyPrompt(Env& env) {
  env.ConsoleWrite("\r\nHit any key to return to system");
  env.WaitForKeystroke();
  env.ConsoleWrite("\r\n");
}

}  // namespace

std::string FatalReport(const RunError& error) {
  const FailureLocation at = error.location();
  return "\r\n" + std::string(ErrorMessage(error.number())) + " in " +
         "module " + "QVD4REN " + " at address " + Hex4(at.unit) + ":" +
         Hex4(at.offset) + "\r\n";
}

void FatalError(LineWriter& writer, const RunError& error, bool interactive) {
  Env& env = writer.env();
  writer.AbandonLine();
  RunError current = error;
  for (;;) {
    // A character at a time, as the report must get out even when
    // nothing else does.
    for (char c : FatalReport(current)) {
      env.ConsoleWrite(std::string_view(&c, 1));
    }
    try {
      writer.CloseAllChannels();
      break;
    } catch (const RunError& next) {
      current = next;  // the failed file is released: the next round ends
    }
  }
  if (interactive) {
    KeyPrompt(env);
  }
  env.Exit(1);
}

}  // namespace qvd4ren
