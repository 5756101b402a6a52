#ifndef QVD4REN_TESTS_DOS_SCREEN_MEMORY_H_
#define QVD4REN_TESTS_DOS_SCREEN_MEMORY_H_

#include <cstdint>

// For the DOS test programs that read or draw the screen as it stands in
// memory: the BIOS's data area, which gives the screen's size, and the
// colour text screen, a character and its colours to a word.
namespace qvd4ren::dos::testing {

inline constexpr std::uint16_t kBiosData = 0x40;
inline constexpr std::uint16_t kColourText = 0xB800;

// The word of memory at segment:offset, outside the program's own segment.
inline std::uint16_t Peek(std::uint16_t segment, std::uint16_t offset) {
  std::uint16_t word = 0;
  asm volatile(
      "movw %[segment], %%fs\n\t"
      "movw %%fs:(%[offset]), %[word]"
      : [word] "=r"(word)
      : [segment] "r"(segment), [offset] "b"(offset)
      : "memory");
  return word;
}

inline void Poke(std::uint16_t segment, std::uint16_t offset,
                 std::uint16_t word) {
  asm volatile(
      "movw %[segment], %%fs\n\t"
      "movw %[word], %%fs:(%[offset])"
      :
      : [segment] "r"(segment), [offset] "b"(offset), [word] "r"(word)
      : "memory");
}

}  // namespace qvd4ren::dos::testing

#endif  // QVD4REN_TESTS_DOS_SCREEN_MEMORY_H_
