#ifndef QVD4REN_WELCOME_NOTICE_SCREENS_H_
#define QVD4REN_WELCOME_NOTICE_SCREENS_H_

#include <string_view>

#include "output/line_writer.h"

namespace qvd4ren {

// The screens for a date outside the counted term. Each takes over both
// open, still empty files: WELCOME.ANS is written and closed before
// WELCOME.MSG is begun, so a failure in the second leaves the first whole.
// Neither writes a colour sequence. Both end the run normally.

// For a date after the term: VOSTREL CRISIS OVER ? in block letters.
[[noreturn]] void TermEndedScreen(LineWriter& out, std::string_view today);

// For a date before the term: the board's clock must be wrong.
[[noreturn]] void DateWrongNotice(LineWriter& out, std::string_view today);

}  // namespace qvd4ren

#endif  // QVD4REN_WELCOME_NOTICE_SCREENS_H_
