#ifndef QVD4REN_WELCOME_WELCOME_RUN_H_
#define QVD4REN_WELCOME_WELCOME_RUN_H_

#include "output/line_writer.h"

namespace qvd4ren {

// One run: the console banner, then WELCOME.ANS and WELCOME.MSG written
// afresh for today, then the normal end.
[[noreturn]] void WelcomeRun(LineWriter& out);

}  // namespace qvd4ren

#endif  // QVD4REN_WELCOME_WELCOME_RUN_H_
