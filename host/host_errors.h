#ifndef QVD4REN_HOST_HOST_ERRORS_H_
#define QVD4REN_HOST_HOST_ERRORS_H_

#include "host/env.h"

namespace qvd4ren {

// The fault an errno value stands for, by what the host call was doing.
enum class HostCall { kOpenExisting, kCreate, kWrite, kClose };

FileFault FaultFromErrno(HostCall call, int error);

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_HOST_ERRORS_H_
