#ifndef QVD4REN_HOST_DOS_SYSTEM_SETTINGS_H_
#define QVD4REN_HOST_DOS_SYSTEM_SETTINGS_H_

#include <cstdint>

// DOS's own settings that the run changes for its duration, and puts back
// at its every end.
namespace qvd4ren::dos {

// Saves the break setting and switches break checking off; if standard
// output is the console, switches it to raw mode, in which DOS does not
// look for a break at every character written.
void QuietenBreak();

// Puts back what QuietenBreak changed, if it did, and ends the process
// with `status`.
[[noreturn]] void EndProgram(std::uint8_t status);

}  // namespace qvd4ren::dos

#endif  // QVD4REN_HOST_DOS_SYSTEM_SETTINGS_H_
