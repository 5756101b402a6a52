#ifndef QVD4REN_CALENDAR_DATE2JULIAN_H_
#define QVD4REN_CALENDAR_DATE2JULIAN_H_

#include <cstdint>
#include <string_view>

#include "output/line_writer.h"
#include "output/where.h"

namespace qvd4ren {

// The Julian day number of a date text mm-dd-yyyy in the Gregorian
// calendar. The fields are not checked: day 0 is the last day of the month
// before, month 13 January of the next year. A year below 1583 writes
// "Date2Julian:  Year is less than 1583" on the console and ends the run
// normally. A field that does not convert ends it with 6 (Overflow).
std::int32_t Date2Julian(std::string_view date, LineWriter& writer,
                         Where where = Where::current());

// |a - b| in 32-bit arithmetic.
std::int32_t DaySpan(std::int32_t a, std::int32_t b);

}  // namespace qvd4ren

#endif  // QVD4REN_CALENDAR_DATE2JULIAN_H_
