#ifndef QVD4REN_CALENDAR_FIELD_VALUE_H_
#define QVD4REN_CALENDAR_FIELD_VALUE_H_

#include <cstdint>
#include <string_view>
#include "output/where.h"

namespace qvd4ren {

// Reads a field of a date text as a whole number: a decimal number with
// blanks allowed anywhere, an optional sign, at most one point and an
// optional E or D exponent, rounded to the nearest integer, ties to even.
// Whatever cannot continue the number ends it; no digits read as 0.
// Raises 6 (Overflow) beyond the double range or outside 16 bits.
std::int16_t ReadFieldValue(std::string_view field,
                            const Where& where = Where::current());

}  // namespace qvd4ren

#endif  // QVD4REN_CALENDAR_FIELD_VALUE_H_
