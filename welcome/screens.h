#ifndef QVD4REN_WELCOME_SCREENS_H_
#define QVD4REN_WELCOME_SCREENS_H_

#include <cstddef>
#include <string_view>

namespace qvd4ren {

// The two screen files and their channels.
inline constexpr int kAnsiFile = 1;   // WELCOME.ANS, with colour
inline constexpr int kPlainFile = 2;  // WELCOME.MSG, plain text

// Written on its own directly before a "[...m" colour sequence.
inline constexpr std::string_view kEscape = "\x1B";

// The counted term: day 1 is the day after kTermBase, and the term is over
// on kTermEnd.
inline constexpr std::string_view kTermBase = "01-19-1993";
inline constexpr std::string_view kTermEnd = "01-20-1997";

// `count` spaces, at most a line of the plain header's width.
constexpr std::string_view Blanks(std::size_t count) {
  constexpr std::string_view kSpaces =
      "                                        "
      "                                               ";
  static_assert(kSpaces.size() == 87);
  return kSpaces.substr(0, count);
}

}  // namespace qvd4ren

#endif  // QVD4REN_WELCOME_SCREENS_H_
