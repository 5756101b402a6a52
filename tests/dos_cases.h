#ifndef QVD4REN_TESTS_DOS_CASES_H_
#define QVD4REN_TESTS_DOS_CASES_H_

// The DOS program's end-to-end cases: one table, which each DOS runner
// (tests/dosbox_runner.cc, tests/freedos_runner.cc) runs as it can. A case
// is a board, the runs of one machine on it, one after the other in the
// board's root directory, and what they must show and leave, written from
// the texts.

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/dos_board.h"

namespace qvd4ren::testing {

inline constexpr const char* kDosTool = "QVD4REN.COM";

// One run of a program: the tool, unless the step says another.
struct Step {
  enum class Console {
    kCaptured,  // standard output into a file
    // Standard output on the console, read from the screen, which is
    // cleared first.
    kShown,
    // And standard input the console too, so that a failure's key prompt
    // waits: a key is pressed, and the screen read as it then shows.
    kWaitsForKey,
  };

  std::string words{};   // after the program's name
  std::string output{};  // what it writes on its standard output
  int status = 0;        // its exit status: 0, 1, or 2 for 2 and above
  Console console = Console::kCaptured;
  std::string program = kDosTool;
};

struct DosCase {
  std::string name;  // words, each run of blanks and signs one '_'
  std::string date = "06-04-1994";  // the machine's, at noon
  // The version the DOS reports; without one, the runner's own.
  std::optional<DosVersion> version{};
  Board board{};
  std::vector<Step> steps{};
  // What the runs leave at each name they change: a file's bytes, or no
  // entry at all. Every other entry of the board stays as it was, and no
  // other appears; a new file is not read-only, and one that was keeps its
  // attribute.
  std::vector<std::pair<std::string, std::optional<std::string>>> left{};
};

inline void PrintTo(const DosCase& c, std::ostream* out) { *out << c.name; }

// No entry at that name.
inline constexpr std::nullopt_t kNothing = std::nullopt;

// The table.
std::vector<DosCase> DosCases();

// What a board's listing must be after `c`'s runs, from the listing the
// runner read back before them.
Listing ListingAfter(const Listing& before, const DosCase& c);

// What a screen cleared before a run shows of its console output, which
// moves on by CR LF alone and whose lines fit on the screen: each line
// without its trailing blanks, ended by CR LF, up to the last line that
// shows anything.
std::string ScreenOf(const std::string& console);

// The text a failure on an interactive console ends with.
inline constexpr const char* kKeyPrompt =
    "\r\nHit any key to return to system\r\n";

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_DOS_CASES_H_
