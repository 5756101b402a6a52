// A DOS program for the FreeDOS tests, which read the screen from qemu's
// pictures of it: shows every character once, 0 to 255 from the top left,
// grey on black, on a screen otherwise blank and with the cursor hidden,
// and then a full block (DBh) in the last cell, so that a picture that
// shows it gives each character's shape as this machine draws it; waits
// for a key (int 16h), and then leaves the screen blank, the cursor as it
// was and at the top left.
#include <cstdint>

#include "tests/dos/screen_memory.h"

namespace {

using qvd4ren::dos::testing::kBiosData;
using qvd4ren::dos::testing::kColourText;
using qvd4ren::dos::testing::Peek;
using qvd4ren::dos::testing::Poke;

// The BIOS's video call (int 10h): AX, BX, CX, DX in; CX out, and the
// others as the BIOS leaves them.
std::uint16_t Video(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx,
                    std::uint16_t dx) {
  asm volatile("int $0x10"
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
               :
               : "cc", "memory");
  return cx;
}

constexpr std::uint16_t kGrey = 0x0700;
constexpr std::uint16_t kBlank = kGrey | ' ';

void Fill(std::uint16_t cells, std::uint16_t word) {
  for (std::uint16_t cell = 0; cell < cells; ++cell) {
    Poke(kColourText, static_cast<std::uint16_t>(cell * 2U), word);
  }
}

}  // namespace

int main() {
  const auto cells = static_cast<std::uint16_t>(
      Peek(kBiosData, 0x4A) * ((Peek(kBiosData, 0x84) & 0xFFU) + 1U));
  // The cursor's shape (function 03h), then none (function 01h).
  const std::uint16_t cursor = Video(0x0300, 0, 0, 0);
  Video(0x0100, 0, 0x2000, 0);
  Fill(cells, kBlank);
  for (std::uint16_t c = 0; c < 256; ++c) {
    Poke(kColourText, static_cast<std::uint16_t>(c * 2U),
         static_cast<std::uint16_t>(kGrey | c));
  }
  Poke(kColourText, static_cast<std::uint16_t>((cells - 1U) * 2U),
       kGrey | 0xDB);
  std::uint16_t key = 0;  // function 00h: wait for a key, AX the key
  asm volatile("int $0x16" : "+a"(key) : : "cc", "memory");
  Fill(cells, kBlank);
  Video(0x0100, 0, cursor, 0);
  Video(0x0200, 0, 0, 0);
  return 0;
}
