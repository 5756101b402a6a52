#ifndef QVD4REN_HOST_POSIX_ENDING_SIGNALS_H_
#define QVD4REN_HOST_POSIX_ENDING_SIGNALS_H_

#include <csignal>

namespace qvd4ren {

// The signals whose default action ends the process, with or without a
// core dump, or stops it; all but SIGKILL and SIGSTOP, which nothing can
// catch.
sigset_t EndingOrStoppingSignals();

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_POSIX_ENDING_SIGNALS_H_
