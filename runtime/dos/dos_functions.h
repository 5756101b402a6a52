#ifndef QVD4REN_RUNTIME_DOS_DOS_FUNCTIONS_H_
#define QVD4REN_RUNTIME_DOS_DOS_FUNCTIONS_H_

#include <cstdint>

// The int 21h functions the program calls, as AX takes them: the function
// in AH, and in AL the subfunction, where the name gives one. Each is in
// DOS 2.0 and later unless its comment says otherwise.
namespace qvd4ren::dos {

// A key, without echo or break checking; 0 for a key without a character
// code, which sends its scan code next.
inline constexpr std::uint16_t kReadKey = 0x0700;
// The type-ahead dropped, then function 07h (kReadKey).
inline constexpr std::uint16_t kDropTypeAheadThenReadKey = 0x0C07;
inline constexpr std::uint16_t kGetCurrentDrive = 0x1900;  // AL: 0 is A
// Sets the critical-error vector (int 24h) to DS:DX.
inline constexpr std::uint16_t kSetCriticalErrorHandler = 0x2524;
inline constexpr std::uint16_t kGetDate = 0x2A00;
inline constexpr std::uint16_t kGetVersion = 0x3000;  // AL major, AH minor
inline constexpr std::uint16_t kGetBreakChecking = 0x3300;  // DL
inline constexpr std::uint16_t kSetBreakChecking = 0x3301;  // DL
// Creates a file, or cuts one that exists.
inline constexpr std::uint16_t kCreate = 0x3C00;
// Opens a file for writing only, in the compatibility sharing mode.
inline constexpr std::uint16_t kOpenForWriting = 0x3D01;
inline constexpr std::uint16_t kClose = 0x3E00;
inline constexpr std::uint16_t kRead = 0x3F00;
inline constexpr std::uint16_t kWrite = 0x4000;
inline constexpr std::uint16_t kSeekFromStart = 0x4200;
inline constexpr std::uint16_t kGetAttributes = 0x4300;
inline constexpr std::uint16_t kGetDeviceInformation = 0x4400;  // DX
inline constexpr std::uint16_t kSetDeviceInformation = 0x4401;  // DL; DH 0
// The current directory of drive DL (1 is A), without the drive.
inline constexpr std::uint16_t kGetCurrentDirectory = 0x4700;
inline constexpr std::uint16_t kTerminate = 0x4C00;  // AL: the status
// The extended error of the call that failed last (DOS 3.0 and later).
inline constexpr std::uint16_t kGetExtendedError = 0x5900;
// Creates a file, and fails on one that exists (DOS 3.0 and later).
inline constexpr std::uint16_t kCreateNew = 0x5B00;
// A name's full path, as DOS resolves it (DOS 3.0 and later).
inline constexpr std::uint16_t kTrueName = 0x6000;

// The handles every program starts with.
inline constexpr std::uint16_t kStandardInput = 0;
inline constexpr std::uint16_t kStandardOutput = 1;
// Standard error: the console, which the command line's ">" leaves alone.
inline constexpr std::uint16_t kStandardError = 2;

// The device information of a handle, bits of DX: a device, and of a
// device, the console's input or output, and raw mode.
inline constexpr std::uint16_t kIsDevice = 0x80;
inline constexpr std::uint16_t kIsConsoleInput = 0x01;
inline constexpr std::uint16_t kIsConsoleOutput = 0x02;
inline constexpr std::uint16_t kRawMode = 0x20;

// A file's attributes, bits of CX (kGetAttributes): read-only, and a
// directory.
inline constexpr std::uint16_t kReadOnlyAttribute = 0x01;
inline constexpr std::uint16_t kDirectoryAttribute = 0x10;

}  // namespace qvd4ren::dos

#endif  // QVD4REN_RUNTIME_DOS_DOS_FUNCTIONS_H_
