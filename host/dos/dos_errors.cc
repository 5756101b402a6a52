#include "host/dos/dos_errors.h"

namespace qvd4ren::dos {

FileFault FaultFromDosError(HostCall call, std::uint16_t error) {
  switch (error) {
    case 0x02:  // file not found
      if (call == HostCall::kOpenExisting) return FileFault::kNotFound;
      // Creating looks for no file: DOSBox says so of a full directory.
      return call == HostCall::kCreate ? FileFault::kNoDirectoryEntry
                                       : FileFault::kOther;
    case 0x03:  // path not found
      return FileFault::kPathNotFound;
    case 0x04:  // too many open files
      return FileFault::kNoHandles;
    case kAccessDenied:
    case 0x41:  // network: access denied
    case 0x4A:  // account expired
    case 0x4B:  // password expired
    case 0x4C:  // login attempt invalid at this time
    case 0x4E:  // not logged in to the network node
    case 0x56:  // invalid password
      return FileFault::kAccessDenied;
    case 0x50:  // file exists: made by another node a moment ago
      return FileFault::kExists;
    case 0x0F:  // invalid drive
    case 0x14:  // unknown unit
    case 0x33:  // remote computer not listening
    case 0x35:  // network path not found
    case 0x37:  // network device no longer exists
    case 0x40:  // network name deleted
    case 0x42:  // network device type incorrect
    case 0x43:  // network name not found
      return FileFault::kNoDevice;
    case 0x13:  // write-protected
      return FileFault::kWriteProtected;
    case 0x15:  // drive not ready
    case 0x22:  // invalid disk change: not the disk the file is on
    case 0x36:  // network busy
    case 0x46:  // network temporarily paused
    case 0x48:  // network redirection paused
    case 0x65:  // CD-ROM not ready
    case 0x68:  // CD-ROM door open
      return FileFault::kNotReady;
    case 0x17:  // data error (CRC)
    case 0x19:  // seek error
    case 0x1A:  // unknown media type
    case 0x1B:  // sector not found
    case 0x67:  // not a CD-ROM format
      return FileFault::kBadMedium;
    case 0x1D:  // write fault
    case 0x58:  // network write fault
      return FileFault::kWriteFault;
    case 0x16:  // unknown command
    case 0x18:  // bad request structure length
    case 0x1C:  // printer out of paper
    case 0x1E:  // read fault
    case 0x1F:  // general failure
    case 0x39:  // network adapter hardware error
    case 0x3A:  // incorrect response from the network
    case 0x3B:  // unexpected network error
    case 0x3C:  // incompatible remote adapter
    case 0x53:  // failed through int 24h, its cause unknown
    case 0x64:  // CD-ROM unknown error
      return FileFault::kDeviceError;
    case 0x20:  // sharing violation
    case 0x21:  // lock violation
      return FileFault::kSharingViolation;
    case 0x27:  // insufficient disk space
    case 0x4D:  // disk limit exceeded on the network node
      return call == HostCall::kCreate ? FileFault::kNoDirectoryEntry
                                       : FileFault::kMediumFull;
    case 0x52:  // cannot make directory entry
      return FileFault::kNoDirectoryEntry;
    default:
      return FileFault::kOther;
  }
}

// DOS refuses a create in a full root directory as access denied
// (docs/chosen-on-purpose.md).
FileFault CreateFault(std::uint16_t error, bool name_taken) {
  if (error == kAccessDenied && !name_taken) {
    return FileFault::kNoDirectoryEntry;
  }
  return FaultFromDosError(HostCall::kCreate, error);
}

std::uint16_t CriticalErrorCode(std::uint8_t critical) {
  return static_cast<std::uint16_t>(0x13U + critical);
}

}  // namespace qvd4ren::dos
