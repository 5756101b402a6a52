#ifndef QVD4REN_CALENDAR_DATE_TODAY_H_
#define QVD4REN_CALENDAR_DATE_TODAY_H_

#include <string>

#include "host/env.h"
#include "output/line_writer.h"
#include "output/where.h"

namespace qvd4ren {

// A date as mm-dd-yyyy. A year beyond four digits keeps all of its digits;
// one before year 0 has a minus sign in front of its four or more (-0005),
// so that it reads back as the year it is.
std::string DateText(const LocalDate& date);

// Today's date text, asked of the writer's host clock at every call. Ends
// the run with 6 (Overflow) when the clock's time cannot be turned into a
// local date.
std::string DateToday(LineWriter& writer, Where where = Where::current());

}  // namespace qvd4ren

#endif  // QVD4REN_CALENDAR_DATE_TODAY_H_
