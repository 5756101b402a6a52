#ifndef QVD4REN_HOST_HOST_CALL_H_
#define QVD4REN_HOST_HOST_CALL_H_

namespace qvd4ren {

// What a host call was doing when it failed: one system error code can
// stand for different faults, such as a missing file when opening one and
// a missing directory when creating one.
enum class HostCall { kOpenExisting, kCreate, kWrite, kClose };

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_HOST_CALL_H_
