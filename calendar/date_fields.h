#ifndef QVD4REN_CALENDAR_DATE_FIELDS_H_
#define QVD4REN_CALENDAR_DATE_FIELDS_H_

#include <cstdint>
#include <string_view>

#include "output/line_writer.h"
#include "output/where.h"

namespace qvd4ren {

// The fields of a date text mm-dd-yyyy, taken by position alone: the
// separators are never looked at, and a short text gives short or empty
// fields. A field that does not read (see ReadFieldValue) ends the run
// with 6 (Overflow).
std::int16_t DateMonth(std::string_view date, LineWriter& writer,
                       const Where& where = Where::current());
std::int16_t DateDay(std::string_view date, LineWriter& writer,
                     const Where& where = Where::current());
std::int16_t DateYear(std::string_view date, LineWriter& writer,
                      const Where& where = Where::current());

}  // namespace qvd4ren

#endif  // QVD4REN_CALENDAR_DATE_FIELDS_H_
