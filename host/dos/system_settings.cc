#include "host/dos/system_settings.h"

#include "runtime/dos/dos_calls.h"

namespace qvd4ren::dos {

namespace {

constexpr std::uint16_t kIsDevice = 0x80;
constexpr std::uint16_t kConsoleOutput = 0x02;
constexpr std::uint16_t kRaw = 0x20;

// What QuietenBreak found, for EndProgram.
struct Saved {
  bool taken = false;
  std::uint16_t break_checking = 0;  // DL of function 3300h
  bool console_raw_set = false;
  std::uint16_t console_info = 0;  // the device information of handle 1
};

Saved saved;

void SetDeviceInfo(std::uint16_t handle, std::uint16_t info) {
  // DH must be 0 when setting.
  CallDos({.ax = 0x4401,
           .bx = handle,
           .dx = static_cast<std::uint16_t>(info & 0xFFU)});
}

}  // namespace

void QuietenBreak() {
  saved.break_checking =
      static_cast<std::uint16_t>(CallDos({.ax = 0x3300}).dx & 0xFFU);
  CallDos({.ax = 0x3301, .dx = 0});
  const Registers console = CallDos({.ax = 0x4400, .bx = 1});
  if (!console.carry && (console.dx & kIsDevice) != 0 &&
      (console.dx & kConsoleOutput) != 0) {
    saved.console_info = console.dx;
    saved.console_raw_set = true;
    SetDeviceInfo(1, static_cast<std::uint16_t>(console.dx | kRaw));
  }
  saved.taken = true;
}

void EndProgram(std::uint8_t status) {
  if (saved.taken) {
    if (saved.console_raw_set) {
      SetDeviceInfo(1, saved.console_info);
    }
    CallDos({.ax = 0x3301, .dx = saved.break_checking});
  }
  Terminate(status);
}

}  // namespace qvd4ren::dos
