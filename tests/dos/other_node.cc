// A DOS program for the DOS tests:
//   NODE       stays resident as another node of the board, which makes
//              each file the next programs create just before they do
//              (other_node.S), so that the race of two nodes that run the
//              daily event at one moment is met every time;
//   NODE MADE  writes how many files the resident node has made.
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/dos/resident.h"

// NOLINTBEGIN(readability-identifier-naming,cppcoreguidelines-avoid-non-const-global-variables)
extern "C" {
// In other_node.S.
void qvd4ren_node_hook();
extern std::uint16_t qvd4ren_node_old_int21[2];
}
// NOLINTEND(readability-identifier-naming,cppcoreguidelines-avoid-non-const-global-variables)

int main(int argc, char* argv[]) {
  if (argc == 2 && std::string_view(argv[1]) == "MADE") {
    // AL is 0 where no node is resident.
    const std::uint16_t made = qvd4ren::dos::CallDos({.ax = 0xFF4E}).ax;
    qvd4ren::dos::WriteStandardOutput(
        (made == 0xFF00 ? std::string("no node") : std::to_string(made)) +
        "\r\n");
    return 0;
  }
  qvd4ren::dos::testing::HookDos(qvd4ren_node_hook, qvd4ren_node_old_int21);
  qvd4ren::dos::testing::StayResident();
}
