#include "host/windows/windows_console.h"

#include <windows.h>

#include <atomic>

#include "host/windows/win32_calls.h"

namespace qvd4ren {

namespace {

// The calls to make, and what there is to put back; also read by the
// console event handler, which runs on a thread of its own.
std::atomic<const Win32Calls*> g_calls{nullptr};
std::atomic<UINT> g_code_page{0};          // 0: not changed
std::atomic<HANDLE> g_raw_input{nullptr};  // nullptr: not changed
std::atomic<DWORD> g_input_mode{0};

void RestoreInputMode(const Win32Calls& calls) {
  if (HANDLE input = g_raw_input.exchange(nullptr); input != nullptr) {
    calls.SetConsoleMode(input, g_input_mode.load());
  }
}

BOOL WINAPI RestoreOnEvent(DWORD /*event*/) {
  RestoreConsole();
  return FALSE;  // and the process ends as it would have
}

}  // namespace

void TakeConsole(const Win32Calls& calls) {
  g_calls = &calls;
  DWORD mode = 0;
  if (calls.GetConsoleMode(calls.GetStdHandle(STD_OUTPUT_HANDLE), &mode) ==
      FALSE) {
    return;
  }
  calls.SetConsoleCtrlHandler(RestoreOnEvent, TRUE);
  const UINT old = calls.GetConsoleOutputCP();
  if (old != 0 && old != 437 && calls.SetConsoleOutputCP(437) != FALSE) {
    g_code_page = old;
  }
}

void RestoreConsole() {
  const Win32Calls* calls = g_calls.load();
  if (calls == nullptr) {
    return;  // nothing taken
  }
  RestoreInputMode(*calls);
  if (const UINT old = g_code_page.exchange(0); old != 0) {
    calls->SetConsoleOutputCP(old);
  }
}

bool EndsTheWait(bool key_down, std::uint16_t virtual_key) {
  switch (virtual_key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return false;
    default:
      return key_down;
  }
}

void WaitForConsoleKey(const Win32Calls& calls) {
  HANDLE input = calls.GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (calls.GetConsoleMode(input, &mode) == FALSE) {
    return;
  }
  calls.SetConsoleCtrlHandler(RestoreOnEvent, TRUE);
  g_input_mode = mode;
  g_raw_input = input;
  // One-key mode before the pause, so that nothing typed in it is echoed;
  // without processed input Ctrl+C arrives as a key, not as an event.
  calls.SetConsoleMode(
      input, mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                        ENABLE_PROCESSED_INPUT));
  calls.Sleep(200);
  calls.FlushConsoleInputBuffer(input);
  INPUT_RECORD record{};
  DWORD read = 0;
  while (calls.ReadConsoleInputW(input, &record, 1, &read) != FALSE &&
         read == 1) {
    if (record.EventType == KEY_EVENT &&
        EndsTheWait(record.Event.KeyEvent.bKeyDown != FALSE,
                    record.Event.KeyEvent.wVirtualKeyCode)) {
      break;
    }
  }
  RestoreInputMode(calls);
}

}  // namespace qvd4ren
