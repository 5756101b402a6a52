#include "host/dos/system_settings.h"

#include <cstdint>

#include "runtime/dos/dos_calls.h"
#include "runtime/dos/dos_functions.h"
#include "runtime/dos/startup.h"

namespace qvd4ren::dos {

namespace {

// What QuietenBreak found, for PutBack.
struct Saved {
  std::uint16_t break_checking = 0;  // DL of kGetBreakChecking
  bool console_raw_set = false;
  std::uint16_t console_info = 0;  // the device information of handle 1
};

Saved saved;

void SetDeviceInformation(std::uint16_t handle, std::uint16_t info) {
  // DH must be 0 when setting.
  CallDos({.ax = kSetDeviceInformation,
           .bx = handle,
           .dx = static_cast<std::uint16_t>(info & 0xFFU)});
}

// The end handler: what QuietenBreak changed, put back.
void PutBack() {
  if (saved.console_raw_set) {
    SetDeviceInformation(kStandardOutput, saved.console_info);
  }
  CallDos({.ax = kSetBreakChecking, .dx = saved.break_checking});
}

}  // namespace

void QuietenBreak() {
  saved.break_checking =
      static_cast<std::uint16_t>(CallDos({.ax = kGetBreakChecking}).dx & 0xFFU);
  CallDos({.ax = kSetBreakChecking, .dx = 0});
  const Registers console =
      CallDos({.ax = kGetDeviceInformation, .bx = kStandardOutput});
  if (!console.carry && (console.dx & kIsDevice) != 0 &&
      (console.dx & kIsConsoleOutput) != 0) {
    saved.console_info = console.dx;
    saved.console_raw_set = true;
    SetDeviceInformation(kStandardOutput,
                         static_cast<std::uint16_t>(console.dx | kRawMode));
  }
  SetEndHandler(PutBack);
}

}  // namespace qvd4ren::dos
