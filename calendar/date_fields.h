#ifndef QVD4REN_CALENDAR_DATE_FIELDS_H_
#define QVD4REN_CALENDAR_DATE_FIELDS_H_

#include <cstdint>
#include <string_view>
#include "output/where.h"

namespace qvd4ren {

// The fields of a date text mm-dd-yyyy, taken by position alone: the
// separators are never looked at, and a short text gives short or empty
// fields. Each raises 6 (Overflow) as ReadFieldValue does.
std::int16_t DateMonth(std::string_view date,
                       const Where& where = Where::current());
std::int16_t DateDay(std::string_view date,
                     const Where& where = Where::current());
std::int16_t DateYear(std::string_view date,
                      const Where& where = Where::current());

}  // namespace qvd4ren

#endif  // QVD4REN_CALENDAR_DATE_FIELDS_H_
