/*
 * Folds Windows error codes into the host's own faults with one switch that keeps no state. Most
 * codes give one fault whatever the call; a missing file and a full disk also depend on what was
 * being done.
 */
#include "host/windows/windows_errors.h"

#include <windows.h>

namespace qvd4ren {

namespace {

// Missing from mingw-w64 10's headers.
constexpr DWORD kDiskQuotaExceeded = 1295;

}  // namespace

FileFault FaultFromWindowsError(HostCall call, std::uint32_t error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      // An open that misses the name gives kNotFound, which lets a caller go on to create it; for
      // any other call the path is at fault.
      return call == HostCall::kOpenExisting ? FileFault::kNotFound
                                             : FileFault::kPathNotFound;
    case ERROR_PATH_NOT_FOUND:
      return FileFault::kPathNotFound;
    case ERROR_ACCESS_DENIED:
      return FileFault::kAccessDenied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return FileFault::kExists;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileFault::kSharingViolation;
    case ERROR_TOO_MANY_OPEN_FILES:
      return FileFault::kNoHandles;
    case ERROR_CANNOT_MAKE:
      return FileFault::kNoDirectoryEntry;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kDiskQuotaExceeded:
      // ERROR_DISK_FULL from a create gives kNoDirectoryEntry, but from a write or a close
      // kMediumFull.
      return call == HostCall::kCreate ? FileFault::kNoDirectoryEntry
                                       : FileFault::kMediumFull;
    case ERROR_WRITE_PROTECT:
      return FileFault::kWriteProtected;
    case ERROR_NOT_READY:
      return FileFault::kNotReady;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_NOT_DOS_DISK:
      return FileFault::kBadMedium;
    case ERROR_WRITE_FAULT:
      return FileFault::kWriteFault;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
      return FileFault::kNoDevice;
    case ERROR_GEN_FAILURE:
    case ERROR_READ_FAULT:
      return FileFault::kDeviceError;
    default:
      // ERROR_INVALID_NAME, for one, ends here.
      return FileFault::kOther;
  }
}

}  // namespace qvd4ren
