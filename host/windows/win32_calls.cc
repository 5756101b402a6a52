/*
 * Binds the entries of the call table to the real system functions, and its exit entry to
 * std::exit, in one constant table shared by all callers.
 */
#include "host/windows/win32_calls.h"

#include <cstdlib>

namespace qvd4ren {

const Win32Calls& SystemCalls() {
  // Built once, on the first call, and kept until the process ends, so callers may hold its
  // address. Entries must follow the struct's order; one left out becomes a null pointer.
  static const Win32Calls calls = {
      .SetErrorMode = ::SetErrorMode,
      .CreateFileW = ::CreateFileW,
      .ReOpenFile = ::ReOpenFile,
      .GetFileType = ::GetFileType,
      .GetFileInformationByHandle = ::GetFileInformationByHandle,
      .GetFileInformationByHandleEx = ::GetFileInformationByHandleEx,
      .SetFilePointerEx = ::SetFilePointerEx,
      .SetEndOfFile = ::SetEndOfFile,
      .WriteFile = ::WriteFile,
      .CloseHandle = ::CloseHandle,
      .GetStdHandle = ::GetStdHandle,
      .SetStdHandle = ::SetStdHandle,
      .GetConsoleMode = ::GetConsoleMode,
      .SetConsoleMode = ::SetConsoleMode,
      .GetConsoleOutputCP = ::GetConsoleOutputCP,
      .SetConsoleOutputCP = ::SetConsoleOutputCP,
      .SetConsoleCtrlHandler = ::SetConsoleCtrlHandler,
      .Sleep = ::Sleep,
      .FlushConsoleInputBuffer = ::FlushConsoleInputBuffer,
      .ReadConsoleInputW = ::ReadConsoleInputW,
      .Exit = [](int status) { std::exit(status); },
  };
  return calls;
}

}  // namespace qvd4ren
