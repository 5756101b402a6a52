#ifndef QVD4REN_OUTPUT_STARTUP_CHECKS_H_
#define QVD4REN_OUTPUT_STARTUP_CHECKS_H_

#include <cstddef>

#include "host/env.h"

namespace qvd4ren {

// What the checks found out for the rest of the run.
struct StartupState {
  bool interactive;  // standard input and output are both terminals
};

// The memory for text values that a run must be able to take before it starts.
inline constexpr std::size_t kTextMemory = std::size_t{64} * 1024;

// Returns when the run can start. Without `text_memory` bytes of memory,
// writes "Out of memory" framed by CR LF on the console and ends with
// status 1, allocating nothing on the way.
StartupState StartupChecks(Env& env, std::size_t text_memory = kTextMemory);

}  // namespace qvd4ren

#endif  // QVD4REN_OUTPUT_STARTUP_CHECKS_H_
