/*
 * Checks the errno mapping against a table of call, errno and expected fault, without making a
 * system call fail. One loop passes each row to FaultFromErrno and compares the result.
 */
#include "host/linux/errno_faults.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace qvd4ren {
namespace {

TEST(ErrnoFaults, MapOntoTheFailureTable) {
  struct Case {
    HostCall call;
    int error;
    FileFault fault;
  };
  using enum HostCall;
  using enum FileFault;
  for (const Case& c : {
           // An errno whose fault depends on the call needs a row for each outcome: ENOENT is
           // kNotFound for kOpenExisting but kPathNotFound for kCreate. EBADF and ELOOP, in the
           // last rows, have no case in the switch and so reach its default, kOther.
           Case{kOpenExisting, ENOENT, kNotFound},
           Case{kCreate, ENOENT, kPathNotFound},
           Case{kCreate, ENOTDIR, kPathNotFound},
           Case{kCreate, EEXIST, kExists},
           Case{kOpenExisting, EACCES, kAccessDenied},
           Case{kCreate, EACCES, kAccessDenied},
           Case{kOpenExisting, EPERM, kAccessDenied},
           Case{kOpenExisting, EISDIR, kAccessDenied},
           Case{kOpenExisting, ETXTBSY, kSharingViolation},
           Case{kOpenExisting, EAGAIN, kSharingViolation},
           Case{kOpenExisting, EMFILE, kNoHandles},
           Case{kCreate, ENFILE, kNoHandles},
           Case{kCreate, ENOSPC, kNoDirectoryEntry},
           Case{kCreate, EDQUOT, kNoDirectoryEntry},
           Case{kCreate, EMLINK, kNoDirectoryEntry},
           Case{kWrite, ENOSPC, kMediumFull},
           Case{kWrite, EDQUOT, kMediumFull},
           Case{kWrite, EFBIG, kMediumFull},
           Case{kClose, ENOSPC, kMediumFull},
           Case{kOpenExisting, EROFS, kWriteProtected},
           Case{kWrite, EIO, kDeviceError},
           Case{kClose, EIO, kDeviceError},
           Case{kOpenExisting, ENXIO, kNoDevice},
           Case{kOpenExisting, ENODEV, kNoDevice},
           Case{kOpenExisting, ENOMEDIUM, kNotReady},
           Case{kOpenExisting, EMEDIUMTYPE, kBadMedium},
           Case{kWrite, EBADF, kOther},
           Case{kOpenExisting, ELOOP, kOther},
       }) {
    // The rows share this one line, so the message has to tell which of them failed.
    EXPECT_EQ(FaultFromErrno(c.call, c.error), c.fault)
        << "errno " << c.error << " in call " << static_cast<int>(c.call);
  }
}

}  // namespace
}  // namespace qvd4ren
