#ifndef QVD4REN_WELCOME_PROGRAM_H_
#define QVD4REN_WELCOME_PROGRAM_H_

#include <cstddef>
#include <span>

#include "host/env.h"
#include "welcome/command_line.h"

namespace qvd4ren {

// The program on `host`, given the words after its name: the options
// answered (command_line.h), then the run, for the day the words name or
// else for today, which needs `text_memory` bytes of memory free at its
// start.
[[noreturn]] void RunProgram(Env& host, std::span<const char* const> words,
                             const About& about, std::size_t text_memory);

}  // namespace qvd4ren

#endif  // QVD4REN_WELCOME_PROGRAM_H_
