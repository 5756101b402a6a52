#ifndef QVD4REN_HOST_LINUX_RETRY_H_
#define QVD4REN_HOST_LINUX_RETRY_H_

#include <cerrno>

namespace qvd4ren {

// Calls `call`, a system call that fails with -1, again for as long as a
// signal interrupts it: an interruption is no failure of the call
// (docs/chosen-on-purpose.md).
template <typename Call>
auto RetryInterrupted(Call call) -> decltype(call()) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_LINUX_RETRY_H_
