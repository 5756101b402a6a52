#ifndef QVD4REN_HOST_LINUX_ERRNO_FAULTS_H_
#define QVD4REN_HOST_LINUX_ERRNO_FAULTS_H_

#include "host/env.h"
#include "host/host_call.h"

namespace qvd4ren {

// The fault an errno value stands for, by what the host call was doing.
FileFault FaultFromErrno(HostCall call, int error);

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_LINUX_ERRNO_FAULTS_H_
