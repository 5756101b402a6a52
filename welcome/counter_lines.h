#ifndef QVD4REN_WELCOME_COUNTER_LINES_H_
#define QVD4REN_WELCOME_COUNTER_LINES_H_

#include <string_view>

#include "output/line_writer.h"

namespace qvd4ren {

// The counters after the main line, each in colour to WELCOME.ANS and then
// plain to WELCOME.MSG: the retroactive tax, the days left in the term,
// radio and television, and the anniversary from its first day on.
void WriteCounterLines(LineWriter& out, std::string_view today);

// The anniversary line; "the new " couple for its first four weeks.
void AnniversaryLine(LineWriter& out, std::string_view today);

}  // namespace qvd4ren

#endif  // QVD4REN_WELCOME_COUNTER_LINES_H_
