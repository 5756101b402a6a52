#ifndef QVD4REN_OUTPUT_RUN_H_
#define QVD4REN_OUTPUT_RUN_H_

#include <cstddef>

#include "host/env.h"
#include "output/line_writer.h"
#include "output/startup_checks.h"

namespace qvd4ren {

using RunBody = void (*)(LineWriter& writer);

// The whole life of the process: the start-up checks, then `body`, then the
// normal end; a run error on the way ends it through FatalError instead,
// and so does running out of memory (14, Out of string space). The run
// needs `text_memory` bytes of memory free at its start.
[[noreturn]] void Run(Env& env, RunBody body,
                      std::size_t text_memory = kTextMemory);

}  // namespace qvd4ren

#endif  // QVD4REN_OUTPUT_RUN_H_
