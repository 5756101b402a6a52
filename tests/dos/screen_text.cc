// A DOS program for the DOSBox tests, whose console shows only in video
// memory: writes the text the screen shows, each row without its trailing
// blanks and ended by CR LF, up to the last row that shows anything.
#include <cstdint>
#include <string>

#include "runtime/dos/dos_calls.h"
#include "tests/dos/screen_memory.h"

namespace {

using qvd4ren::dos::testing::kBiosData;
using qvd4ren::dos::testing::kColourText;
using qvd4ren::dos::testing::Peek;

}  // namespace

int main() {
  const unsigned columns = Peek(kBiosData, 0x4A);
  const unsigned rows = (Peek(kBiosData, 0x84) & 0xFFU) + 1;
  std::string screen;
  std::size_t shown = 0;
  for (unsigned row = 0; row < rows; ++row) {
    std::string line;
    for (unsigned column = 0; column < columns; ++column) {
      line += static_cast<char>(
          Peek(kColourText,
               static_cast<std::uint16_t>((row * columns + column) * 2)) &
          0xFFU);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    screen += line + "\r\n";
    if (!line.empty()) shown = screen.size();
  }
  screen.resize(shown);
  // In pieces, as a write takes at most 64 KB less a byte.
  for (std::size_t at = 0; at < screen.size(); at += 1024) {
    qvd4ren::dos::WriteStandardOutput(
        std::string_view(screen).substr(at, 1024));
  }
  return 0;
}
