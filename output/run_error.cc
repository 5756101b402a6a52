/*
 * Supplies the two parts of a fatal report: the fixed text of an error number and the pair of
 * numbers that names the failing call site. Neither needs memory, since messages are views of
 * literals and the location is computed in place, so both still work once memory has run out.
 */
#include "output/run_error.h"

namespace qvd4ren {

std::string_view ErrorMessage(int number) {
  switch (number) {
    case kOverflow:
      return "Overflow";
    case kOutOfMemory:
      return "Out of memory";
    case kOutOfStringSpace:
      return "Out of string space";
    case kDeviceFault:
      return "Device fault";
    case kBadFileNameOrNumber:
      return "Bad file name or number";
    case kFileAlreadyOpen:
      return "File already open";
    case kDeviceIoError:
      return "Device I/O error";
    case kDiskFull:
      return "Disk full";
    case kTooManyFiles:
      return "Too many files";
    case kDeviceUnavailable:
      return "Device unavailable";
    case kPermissionDenied:
      return "Permission denied";
    case kDiskNotReady:
      return "Disk not ready";
    case kDiskMediaError:
      return "Disk-media error";
    case kPathFileAccessError:
      return "Path/File access error";
    case kPathNotFound:
      return "Path not found";
    default:
      return "Unprintable error";
  }
}

FailureLocation LocationOf(const Where& where) {
  // The file's base name, so that a build gives the same numbers wherever
  // its tree lies. Walked once, so that nothing needs its length.
  const char* name = where.file_name();
  // "output/run.cc" leaves "run.cc"; a name without a slash stays whole.
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c == '/') name = c + 1;
  }
  std::uint32_t hash = 2166136261U;  // FNV-1a
  for (const char* c = name; *c != '\0'; ++c) {
    hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619U;
  }
  // Folds the hash to 16 bits by XOR of its halves: 0x12345678 gives 0x444C. Lines wrap at 65536.
  return {static_cast<std::uint16_t>((hash >> 16U) ^ hash),
          static_cast<std::uint16_t>(where.line())};
}

}  // namespace qvd4ren
