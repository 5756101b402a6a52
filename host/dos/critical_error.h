#ifndef QVD4REN_HOST_DOS_CRITICAL_ERROR_H_
#define QVD4REN_HOST_DOS_CRITICAL_ERROR_H_

#include <cstdint>
#include <optional>

namespace qvd4ren::dos {

// Sets the critical-error handler of critical_error.S: from now on a
// device failure fails the DOS call that met it, and is never put to the
// user as a question. `fail_reply`: DOS knows the "fail" reply (3.0 and
// later). DOS puts the old handler back when the process ends.
void InstallCriticalErrorHandler(bool fail_reply);

// Forgets the last critical error, before a call whose own is wanted.
void ForgetCriticalError();

// The code DOS gave the handler (0 to 20) since ForgetCriticalError, if it
// was called.
std::optional<std::uint8_t> LastCriticalError();

}  // namespace qvd4ren::dos

#endif  // QVD4REN_HOST_DOS_CRITICAL_ERROR_H_
