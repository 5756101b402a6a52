#ifndef QVD4REN_RUNTIME_DOS_STARTUP_H_
#define QVD4REN_RUNTIME_DOS_STARTUP_H_

#include <cstdint>

// The end of the DOS program. Its start is start.S, which readies the
// segment (see memory_budget.h) and main's arguments before main.
namespace qvd4ren::dos {

// Sets the function that EndProgram calls before the process ends, at
// every end after main has started: the host's, which puts back what it
// changed in DOS for the run. One at most; nullptr for none.
void SetEndHandler(void (*handler)());

// Ends the process with `status`, after the end handler, if one is set.
[[noreturn]] void EndProgram(std::uint8_t status);

}  // namespace qvd4ren::dos

#endif  // QVD4REN_RUNTIME_DOS_STARTUP_H_
