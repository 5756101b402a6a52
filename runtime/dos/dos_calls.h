#ifndef QVD4REN_RUNTIME_DOS_DOS_CALLS_H_
#define QVD4REN_RUNTIME_DOS_DOS_CALLS_H_

#include <cstdint>
#include <string_view>

#include "runtime/dos/dos_functions.h"

// The program's way into DOS: int 21h with the registers in and out, and
// the BIOS clock. A .COM runs with CS = DS = ES = SS, its one segment, so a
// pointer's low 16 bits are the offset DOS takes. Everything the program
// asks of DOS goes through here, so that the native unit tests put a DOS in
// memory in its place (host/fake/fake_dos.h).
namespace qvd4ren::dos {

struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t si = 0;
  std::uint16_t di = 0;
  bool carry = false;  // out: set when the call failed, AX its error
};

Registers CallDos(Registers in);

// The offset of `p` in the program's segment.
std::uint16_t Offset(const void* p);

// The extended error of the call that failed last (function 59h, DOS 3
// and later).
std::uint16_t ExtendedError();

// The BIOS clock's count, 18.2 a second (0040:006C).
std::uint16_t BiosTicks();

// Writes `bytes` to the open handle `handle`, as much as DOS takes of
// them: true when it took them all. Nothing for no bytes: a write of none
// to a file cuts it there.
inline bool WriteToHandle(std::uint16_t handle, std::string_view bytes) {
  if (bytes.empty()) {
    return true;
  }
  const auto size = static_cast<std::uint16_t>(bytes.size());
  const Registers out = CallDos(
      {.ax = kWrite, .bx = handle, .cx = size, .dx = Offset(bytes.data())});
  return !out.carry && out.ax == size;
}

inline bool WriteStandardOutput(std::string_view bytes) {
  return WriteToHandle(kStandardOutput, bytes);
}

// Ends the process with `status` (function 4Ch, DOS 2 and later).
[[noreturn]] void Terminate(std::uint8_t status);

// Ends the process the only way DOS 1 knows (int 20h), status 0.
[[noreturn]] void TerminateOnDos1();

}  // namespace qvd4ren::dos

#endif  // QVD4REN_RUNTIME_DOS_DOS_CALLS_H_
