#ifndef QVD4REN_HOST_WINDOWS_WINDOWS_CONSOLE_H_
#define QVD4REN_HOST_WINDOWS_WINDOWS_CONSOLE_H_

#include <cstdint>

namespace qvd4ren {

struct Win32Calls;  // win32_calls.h

// On a console, output code page 437 from now on, so that the CP437 bytes
// show as drawn. What the tool changes on the console comes back with
// RestoreConsole, also when a console event (Ctrl+C, Ctrl+Break, the window
// closed, logoff) ends the process. TakeConsole keeps `calls` for
// RestoreConsole and the event handler, until it is called again.
void TakeConsole(const Win32Calls& calls);
void RestoreConsole();

// On the console of standard input: waits a moment, drops what was typed
// ahead, then waits for one key, read without echo, Ctrl+C being just a
// key. The input mode is put back afterwards.
void WaitForConsoleKey(const Win32Calls& calls);

// Whether a key event ends the wait: a key going down, but not a modifier
// or lock key alone.
bool EndsTheWait(bool key_down, std::uint16_t virtual_key);

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_WINDOWS_WINDOWS_CONSOLE_H_
