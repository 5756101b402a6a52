#ifndef QVD4REN_HOST_WINDOWS_WINDOWS_ERRORS_H_
#define QVD4REN_HOST_WINDOWS_WINDOWS_ERRORS_H_

#include <cstdint>

#include "host/env.h"
#include "host/host_call.h"

namespace qvd4ren {

// The fault a Windows error code (GetLastError) stands for, by what the
// host call was doing.
FileFault FaultFromWindowsError(HostCall call, std::uint32_t error);

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_WINDOWS_WINDOWS_ERRORS_H_
