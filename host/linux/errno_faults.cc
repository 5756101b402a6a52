/*
 * Sorts the errno of a failed host call into a FileFault by one switch that keeps no state. The
 * call itself counts only for ENOENT and for the group from ENOSPC to EFBIG.
 */
#include "host/linux/errno_faults.h"

#include <cerrno>

namespace qvd4ren {

FileFault FaultFromErrno(HostCall call, int error) {
  switch (error) {
    // A create expects the name to be absent, so ENOENT there speaks of the way to it.
    case ENOENT:
      return call == HostCall::kOpenExisting ? FileFault::kNotFound
                                             : FileFault::kPathNotFound;
    case EEXIST:
      return FileFault::kExists;
    case ENOTDIR:
      return FileFault::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return FileFault::kAccessDenied;
    case ETXTBSY:
    case EAGAIN:
      return FileFault::kSharingViolation;
    case EMFILE:
    case ENFILE:
      return FileFault::kNoHandles;
    // ENOSPC during kCreate gives kNoDirectoryEntry, but during kWrite or kClose it gives
    // kMediumFull.
    case ENOSPC:
    case EDQUOT:
    case EMLINK:
    case EFBIG:
      return call == HostCall::kCreate ? FileFault::kNoDirectoryEntry
                                       : FileFault::kMediumFull;
    case EROFS:
      return FileFault::kWriteProtected;
    case ENOMEDIUM:
      return FileFault::kNotReady;
    case EMEDIUMTYPE:
      return FileFault::kBadMedium;
    case ENXIO:
    case ENODEV:
      return FileFault::kNoDevice;
    case EIO:
      return FileFault::kDeviceError;
    default:
      return FileFault::kOther;
  }
}

}  // namespace qvd4ren
