#ifndef QVD4REN_TESTS_DOS_RESIDENT_H_
#define QVD4REN_TESTS_DOS_RESIDENT_H_

#include <cstdint>

#include "runtime/dos/dos_calls.h"

// For the DOS test programs that stay resident to play a part in the next
// program's run: an int 21h hook of their own, in assembly, which reaches
// DOS itself through the vector it replaced.
namespace qvd4ren::dos::testing {

// Makes `hook` int 21h's handler, and keeps the old handler's address,
// offset then segment, in `old`.
inline void HookDos(void (*hook)(), std::uint16_t (&old)[2]) {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %[segment]\n\tpopw %%es"
               : "=b"(offset), [segment] "=r"(segment)
               : "a"(0x3521)
               : "cc", "memory");
  old[0] = offset;
  old[1] = segment;
  CallDos({.ax = 0x2521, .dx = Offset(reinterpret_cast<const void*>(hook))});
}

// Ends the program and keeps its segment, code, data and stack (function
// 31h, keep resident).
[[noreturn]] inline void StayResident() {
  asm volatile("int $0x21" : : "a"(0x3100), "d"(0x1000));
  __builtin_unreachable();
}

}  // namespace qvd4ren::dos::testing

#endif  // QVD4REN_TESTS_DOS_RESIDENT_H_
