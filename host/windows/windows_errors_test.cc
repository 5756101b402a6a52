/*
 * Runs a table of Windows error codes through both mappings in turn: FaultFromWindowsError gives
 * the fault, and FileErrorNumber turns that fault into a run error number. Checking the two
 * together shows that a distinction made in the first step, such as a full disk met by a create or
 * by a write, still leads to the right number after the second. No file is touched and no call has
 * to fail, since the codes are passed in as plain numbers.
 */
#include "host/windows/windows_errors.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "output/file_errors.h"
#include "output/run_error.h"

namespace qvd4ren {
namespace {

// Every code the host can meet, down to the run error it is reported as.
// Most of them wine cannot produce, so this is where they are tested.
TEST(WindowsErrors, MapOntoTheFailureTable) {
  struct Case {
    HostCall call;
    DWORD error;
    FileFault fault;
    int number;  // the run error, for the operation `call` stands for
  };
  using enum HostCall;
  using enum FileFault;
  // FileFault's kPathNotFound, brought in by the using enum above, hides the run error of the same
  // name, so a row that means the run error has to write ::qvd4ren::kPathNotFound.
  for (const Case& c : {
           Case{kOpenExisting, ERROR_FILE_NOT_FOUND, kNotFound, 0},
           Case{kCreate, ERROR_FILE_NOT_FOUND, kPathNotFound,
                ::qvd4ren::kPathNotFound},
           Case{kCreate, ERROR_PATH_NOT_FOUND, kPathNotFound,
                ::qvd4ren::kPathNotFound},
           Case{kOpenExisting, ERROR_ACCESS_DENIED, kAccessDenied,
                kPathFileAccessError},
           Case{kCreate, ERROR_ACCESS_DENIED, kAccessDenied,
                kPathFileAccessError},
           // Told apart so that the file made meanwhile is opened instead;
           // the error is for a name that never comes free.
           Case{kCreate, ERROR_FILE_EXISTS, kExists, kPathFileAccessError},
           Case{kCreate, ERROR_ALREADY_EXISTS, kExists, kPathFileAccessError},
           Case{kOpenExisting, ERROR_SHARING_VIOLATION, kSharingViolation,
                kPermissionDenied},
           Case{kWrite, ERROR_LOCK_VIOLATION, kSharingViolation,
                kPermissionDenied},
           Case{kOpenExisting, ERROR_TOO_MANY_OPEN_FILES, kNoHandles,
                kTooManyFiles},
           Case{kCreate, ERROR_TOO_MANY_OPEN_FILES, kNoHandles, kTooManyFiles},
           Case{kCreate, ERROR_CANNOT_MAKE, kNoDirectoryEntry, kTooManyFiles},
           Case{kCreate, ERROR_DISK_FULL, kNoDirectoryEntry, kTooManyFiles},
           Case{kWrite, ERROR_DISK_FULL, kMediumFull, kDiskFull},
           Case{kWrite, ERROR_HANDLE_DISK_FULL, kMediumFull, kDiskFull},
           Case{kWrite, 1295 /* ERROR_DISK_QUOTA_EXCEEDED */, kMediumFull,
                kDiskFull},
           Case{kClose, ERROR_DISK_FULL, kMediumFull, kDiskFull},
           Case{kOpenExisting, ERROR_WRITE_PROTECT, kWriteProtected,
                kPermissionDenied},
           Case{kWrite, ERROR_WRITE_PROTECT, kWriteProtected,
                kPermissionDenied},
           Case{kOpenExisting, ERROR_NOT_READY, kNotReady, kDiskNotReady},
           Case{kCreate, ERROR_NOT_READY, kNotReady, kDiskNotReady},
           Case{kWrite, ERROR_CRC, kBadMedium, kDiskMediaError},
           Case{kWrite, ERROR_SEEK, kBadMedium, kDiskMediaError},
           Case{kWrite, ERROR_SECTOR_NOT_FOUND, kBadMedium, kDiskMediaError},
           Case{kOpenExisting, ERROR_NOT_DOS_DISK, kBadMedium, kDiskMediaError},
           Case{kWrite, ERROR_WRITE_FAULT, kWriteFault, kDeviceFault},
           Case{kClose, ERROR_WRITE_FAULT, kWriteFault, kDeviceFault},
           Case{kWrite, ERROR_GEN_FAILURE, kDeviceError, kDeviceIoError},
           Case{kOpenExisting, ERROR_GEN_FAILURE, kDeviceError, kDeviceIoError},
           Case{kWrite, ERROR_READ_FAULT, kDeviceError, kDeviceIoError},
           Case{kOpenExisting, ERROR_INVALID_DRIVE, kNoDevice,
                kDeviceUnavailable},
           Case{kOpenExisting, ERROR_BAD_UNIT, kNoDevice, kDeviceUnavailable},
           Case{kWrite, ERROR_DEV_NOT_EXIST, kNoDevice, kDeviceUnavailable},
           Case{kOpenExisting, ERROR_INVALID_NAME, kOther, kTooManyFiles},
           Case{kWrite, ERROR_INVALID_HANDLE, kOther, kPathFileAccessError},
           Case{kClose, ERROR_INVALID_HANDLE, kOther, kPathFileAccessError},
       }) {
    // A full disk during a create, for example, becomes kNoDirectoryEntry here and then
    // kTooManyFiles below, while the same code during a write becomes kMediumFull and then
    // kDiskFull.
    const FileFault fault = FaultFromWindowsError(c.call, c.error);
    EXPECT_EQ(fault, c.fault)
        << "error " << c.error << " in call " << static_cast<int>(c.call);
    // 0 marks a row whose fault alone is checked. An existing file that is not found leads to a
    // create, not to a report.
    if (c.number == 0) continue;
    // Whatever is not an open, a create or a write counts as a close, so a row with a further
    // HostCall would need its own branch here.
    const FileOperation operation =
        c.call == kOpenExisting ? FileOperation::kOpen
        : c.call == kCreate     ? FileOperation::kCreate
        : c.call == kWrite      ? FileOperation::kWriteOut
                                : FileOperation::kClose;
    // Takes the fault the mapping returned, not the row's, so a wrong fault can fail both checks.
    EXPECT_EQ(FileErrorNumber(operation, fault), c.number)
        << "error " << c.error << " in call " << static_cast<int>(c.call);
  }
}

}  // namespace
}  // namespace qvd4ren
