/*
 * Installs the handler DOS calls on a device failure and reads back the code it leaves. The two
 * variables are shared with the assembly handler: one tells it which reply DOS accepts, the other
 * receives the code. Callers forget the old code before a DOS call and ask for the new one after
 * it.
 */
#include "host/dos/critical_error.h"

#include "runtime/dos/dos_calls.h"
#include "runtime/dos/dos_functions.h"

// NOLINTBEGIN(readability-identifier-naming,bugprone-reserved-identifier)
extern "C" {
// In critical_error.S.
void qvd4ren_critical_error_handler();
extern volatile std::uint16_t qvd4ren_critical_error;
extern volatile std::uint8_t qvd4ren_dos_can_fail;
}
// NOLINTEND(readability-identifier-naming,bugprone-reserved-identifier)

namespace qvd4ren::dos {

namespace {

// Outside the range of a byte, so no code is mistaken for it.
constexpr std::uint16_t kNone = 0xFFFF;

}  // namespace

void InstallCriticalErrorHandler(bool fail_reply) {
  // Both variables are set before DOS can call the handler.
  qvd4ren_dos_can_fail = fail_reply ? 1 : 0;
  ForgetCriticalError();
  const auto handler =
      reinterpret_cast<std::uintptr_t>(&qvd4ren_critical_error_handler);
  CallDos({.ax = kSetCriticalErrorHandler,
           .dx = static_cast<std::uint16_t>(handler)});
}

void ForgetCriticalError() { qvd4ren_critical_error = kNone; }

std::optional<std::uint8_t> LastCriticalError() {
  const std::uint16_t code = qvd4ren_critical_error;
  if (code == kNone) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(code);
}

}  // namespace qvd4ren::dos
