#ifndef QVD4REN_CALENDAR_FIELD_VALUE_H_
#define QVD4REN_CALENDAR_FIELD_VALUE_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace qvd4ren {

// Reads a field of a date text as a whole number: a decimal number with
// blanks allowed anywhere, an optional sign, at most one point and an
// optional E or D exponent, taken as the nearest double and rounded to the
// nearest integer, ties to even. Whatever cannot continue the number ends
// it; no digits read as 0. Empty (an overflow) beyond the double range or
// outside 16 bits. Exact decimal arithmetic: no floating point, which a DOS
// machine may not have.
std::optional<std::int16_t> ReadFieldValue(std::string_view field);

}  // namespace qvd4ren

#endif  // QVD4REN_CALENDAR_FIELD_VALUE_H_
