/*
 * Wraps int 21h, int 20h and the BIOS tick count in inline assembly, so that callers see
 * registers, flags and errors as plain C++ values.
 */
#include "runtime/dos/dos_calls.h"

#include "runtime/dos/dos_functions.h"

namespace qvd4ren::dos {

Registers CallDos(Registers in) {
  Registers out = in;
  std::uint8_t carry;  // set by the asm
  // The carry flag is stored right after the interrupt, before another instruction can change it.
  // The memory clobber is needed because DOS may read or fill buffers that the registers only
  // point to.
  asm volatile("int $0x21\n\tsetc %[carry]"
               : "+a"(out.ax), "+b"(out.bx), "+c"(out.cx), "+d"(out.dx),
                 "+S"(out.si), "+D"(out.di), [carry] "=qm"(carry)
               :
               : "cc", "memory");
  out.carry = carry != 0;
  return out;
}

std::uint16_t Offset(const void* p) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

std::uint16_t ExtendedError() {
  // Function 59h takes CL, DX, SI, DI, BP, DS and ES with it.
  std::uint16_t ax = kGetExtendedError;
  std::uint16_t bx = 0;
  asm volatile(
      "push %%ds\n\tpush %%es\n\tpush %%bp\n\t"
      "int $0x21\n\t"
      "pop %%bp\n\tpop %%es\n\tpop %%ds"
      : "+a"(ax), "+b"(bx)
      :
      : "cx", "dx", "si", "di", "cc", "memory");
  return ax;
}

std::uint16_t BiosTicks() {
  std::uint16_t ticks = 0;
  // FS reaches segment 40h, so DS stays the program's own. Only the count's low word is read,
  // which wraps after 65536 ticks, about an hour.
  asm volatile(
      "movw $0x40, %[t]\n\t"
      "movw %[t], %%fs\n\t"
      "movw %%fs:0x6C, %[t]"
      : [t] "=r"(ticks)
      :
      : "memory");
  return ticks;
}

void Terminate(std::uint8_t status) {
  asm volatile("int $0x21" : : "a"(kTerminate | status));
  __builtin_unreachable();
}

void TerminateOnDos1() {
  asm volatile("int $0x20");
  __builtin_unreachable();
}

}  // namespace qvd4ren::dos
