#ifndef QVD4REN_WELCOME_SCREENS_H_
#define QVD4REN_WELCOME_SCREENS_H_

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

}  // namespace qvd4ren

#endif  // QVD4REN_WELCOME_SCREENS_H_
