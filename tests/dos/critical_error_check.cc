// A DOS program for the DOSBox tests, which cannot make DOS call the
// critical-error handler: it calls the handler itself, as DOS does, and
// writes one line for each way the handler may have to answer.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/dos/critical_error.h"
#include "runtime/dos/dos_calls.h"

// NOLINTBEGIN(readability-identifier-naming)
extern "C" std::uint32_t qvd4ren_simulate_critical_error(std::uint32_t ah,
                                                         std::uint32_t di);
// NOLINTEND(readability-identifier-naming)

namespace {

void Say(std::string_view text) { qvd4ren::dos::WriteStandardOutput(text); }

std::string Hex(std::uint32_t value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[value % 16]);
    value /= 16;
  } while (value != 0);
  return digits;
}

// The handler called with `ah` (the replies DOS allows) and the code of
// the failure: what it gave back must be `expected`, and the failure
// must be kept.
void Check(std::string_view name, std::uint8_t ah, std::uint8_t code,
           std::uint32_t expected) {
  qvd4ren::dos::ForgetCriticalError();
  const std::uint32_t result = qvd4ren_simulate_critical_error(ah, code);
  const auto kept = qvd4ren::dos::LastCriticalError();
  std::string line(name);
  if (result == expected && kept == code) {
    line += ": ok";
  } else {
    line += ": " + Hex(result) + ", kept " + (kept ? Hex(*kept) : "none");
  }
  Say(line + "\r\n");
}

constexpr std::uint8_t kFailAllowed = 0x38;  // fail, retry and ignore
constexpr std::uint8_t kNoFail = 0x30;       // retry and ignore only

}  // namespace

int main() {
  qvd4ren::dos::InstallCriticalErrorHandler(true);
  Check("fail offered", kFailAllowed, 0x02, 0x10003);  // not ready
  Check("fail not offered", kNoFail, 0x0A, 0);         // write fault
  qvd4ren::dos::InstallCriticalErrorHandler(false);
  Check("DOS 2", kFailAllowed, 0x00, 0);  // write-protected
  return 0;
}
