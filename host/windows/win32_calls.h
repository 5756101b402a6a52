#ifndef QVD4REN_HOST_WINDOWS_WIN32_CALLS_H_
#define QVD4REN_HOST_WINDOWS_WIN32_CALLS_H_

#include <windows.h>

namespace qvd4ren {

// The Win32 calls the Windows host makes on files, standard handles and
// the console, the process's error mode, and the end of the process, in
// one table: the system's own
// in the program, a double's in the tests, which can show what wine cannot
// (a link or junction at a name, a file swapped in a moment, a console's
// keys and events). Each entry is called as the system's is, and fails as
// it does, leaving its error for GetLastError.
struct Win32Calls {
  decltype(&::SetErrorMode) SetErrorMode;
  decltype(&::CreateFileW) CreateFileW;
  decltype(&::ReOpenFile) ReOpenFile;
  decltype(&::GetFileType) GetFileType;
  decltype(&::GetFileInformationByHandle) GetFileInformationByHandle;
  decltype(&::GetFileInformationByHandleEx) GetFileInformationByHandleEx;
  decltype(&::SetFilePointerEx) SetFilePointerEx;
  decltype(&::SetEndOfFile) SetEndOfFile;
  decltype(&::WriteFile) WriteFile;
  decltype(&::CloseHandle) CloseHandle;
  decltype(&::GetStdHandle) GetStdHandle;
  decltype(&::SetStdHandle) SetStdHandle;
  decltype(&::GetConsoleMode) GetConsoleMode;
  decltype(&::SetConsoleMode) SetConsoleMode;
  decltype(&::GetConsoleOutputCP) GetConsoleOutputCP;
  decltype(&::SetConsoleOutputCP) SetConsoleOutputCP;
  decltype(&::SetConsoleCtrlHandler) SetConsoleCtrlHandler;
  decltype(&::Sleep) Sleep;
  decltype(&::FlushConsoleInputBuffer) FlushConsoleInputBuffer;
  decltype(&::ReadConsoleInputW) ReadConsoleInputW;
  // std::exit: ends the process, never returning.
  void (*Exit)(int status);
};

// The system's own.
const Win32Calls& SystemCalls();

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_WINDOWS_WIN32_CALLS_H_
