#ifndef QVD4REN_OUTPUT_RUN_ERROR_H_
#define QVD4REN_OUTPUT_RUN_ERROR_H_

#include <cstdint>
#include <string_view>

#include "output/where.h"

namespace qvd4ren {

// Run error numbers. Each has a fixed message (see ErrorMessage).
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kDeviceFault = 25;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;

// The message of a run error number; "Unprintable error" for a number that
// has none.
std::string_view ErrorMessage(int number);

// Where a failing operation was called: two numbers that name one call site
// of one build, shown in the fatal report.
struct FailureLocation {
  std::uint16_t unit;    // the source file
  std::uint16_t offset;  // the line in it
};

FailureLocation LocationOf(const Where& where);

// A failed operation: what FatalError reports. Holds no text of its own,
// so that making and copying one needs no memory.
struct RunError {
  int number;
  FailureLocation location;
};

}  // namespace qvd4ren

#endif  // QVD4REN_OUTPUT_RUN_ERROR_H_
