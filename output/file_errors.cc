/*
 * Picks the run error number for a fault met during a file operation. Device faults and sharing
 * violations are settled first, the same for every operation; the rest depend on whether the file
 * was being opened or written.
 */
#include "output/file_errors.h"

#include "output/run_error.h"

namespace qvd4ren {

namespace {

// Faults of the device or medium itself, whatever the operation.
int DeviceErrorNumber(FileFault fault) {
  switch (fault) {
    case FileFault::kWriteProtected:
      return kPermissionDenied;
    case FileFault::kNotReady:
      return kDiskNotReady;
    case FileFault::kBadMedium:
      return kDiskMediaError;
    case FileFault::kWriteFault:
      return kDeviceFault;
    case FileFault::kNoDevice:
      return kDeviceUnavailable;
    case FileFault::kDeviceError:
      return kDeviceIoError;
    default:
      // 0 tells the caller that the fault is not the device's, so no run error returned here may
      // have that number.
      return 0;
  }
}

}  // namespace

int FileErrorNumber(FileOperation operation, FileFault fault) {
  if (int device = DeviceErrorNumber(fault); device != 0) {
    return device;
  }
  if (fault == FileFault::kSharingViolation) {
    return kPermissionDenied;
  }
  switch (operation) {
    case FileOperation::kOpen:
    case FileOperation::kCreate:
      if (fault == FileFault::kPathNotFound) return kPathNotFound;
      // kExists: the name never came free for a create.
      if (fault == FileFault::kAccessDenied || fault == FileFault::kExists) {
        return kPathFileAccessError;
      }
      // What is left for an open or a create, kNoHandles, kNoDirectoryEntry and kOther among them.
      return kTooManyFiles;
    case FileOperation::kWriteOut:
    case FileOperation::kClose:
      if (fault == FileFault::kMediumFull) return kDiskFull;
      return kPathFileAccessError;
  }
  return kPathFileAccessError;
}

}  // namespace qvd4ren
