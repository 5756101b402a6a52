// A DOS program for the DOSBox tests, which take no keys from a keyboard:
//   KEYS AHEAD... / LATER...  puts the keys AHEAD into the BIOS keyboard
//                             buffer now, as typed ahead, and stays
//                             resident to put the keys LATER there when
//                             the next program drops the type-ahead to
//                             wait for a key (key_hook.S); each key is
//                             four hex digits, its scan code and its
//                             character, as the BIOS keeps it;
//   KEYS LEFT                 writes what function 07h gives while a key
//                             is waiting, each byte in hex and a blank.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/dos/dos_calls.h"
#include "tests/dos/resident.h"

// NOLINTBEGIN(readability-identifier-naming,cppcoreguidelines-avoid-non-const-global-variables)
extern "C" {
// In key_hook.S.
void qvd4ren_key_hook();
extern std::uint16_t qvd4ren_old_int21[2];
extern std::uint16_t qvd4ren_key_count;
extern std::uint16_t qvd4ren_keys[16];
}
// NOLINTEND(readability-identifier-naming,cppcoreguidelines-avoid-non-const-global-variables)

namespace {

using qvd4ren::dos::CallDos;

constexpr std::uint16_t kCheckInput = 0x0B00;  // AL FFh: a key is waiting
constexpr std::uint16_t kReadKey = 0x0700;

// A key of four hex digits; 0 for anything else.
std::uint16_t KeyOf(std::string_view word) {
  std::uint16_t key = 0;
  if (word.size() != 4) return 0;
  for (const char c : word) {
    const auto digit = std::string_view("0123456789ABCDEF").find(c);
    if (digit == std::string_view::npos) return 0;
    key = static_cast<std::uint16_t>(unsigned{key} << 4U | digit);
  }
  return key;
}

// Into the BIOS keyboard buffer, as if pressed (int 16h, function 05h).
void Press(std::uint16_t key) {
  asm volatile("int $0x16" : : "a"(0x0500), "c"(key) : "cc", "memory");
}

void WriteKeysLeft() {
  std::string left;
  while ((CallDos({.ax = kCheckInput}).ax & 0xFFU) == 0xFF) {
    const auto byte =
        static_cast<unsigned>(CallDos({.ax = kReadKey}).ax & 0xFFU);
    left += "0123456789ABCDEF"[byte >> 4U];
    left += "0123456789ABCDEF"[byte & 0xFU];
    left += ' ';
  }
  qvd4ren::dos::WriteStandardOutput(left + "\r\n");
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 2 && std::string_view(argv[1]) == "LEFT") {
    WriteKeysLeft();
    return 0;
  }
  bool later = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "/") {
      later = true;
    } else if (!later) {
      Press(KeyOf(word));
    } else if (qvd4ren_key_count < 16) {
      qvd4ren_keys[qvd4ren_key_count++] = KeyOf(word);
    }
  }
  qvd4ren::dos::testing::HookDos(qvd4ren_key_hook, qvd4ren_old_int21);
  qvd4ren::dos::testing::StayResident();
}
