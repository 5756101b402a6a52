#ifndef QVD4REN_CALENDAR_DATE_OF_TEXT_H_
#define QVD4REN_CALENDAR_DATE_OF_TEXT_H_

#include <optional>
#include <string_view>

#include "host/env.h"

namespace qvd4ren {

// The day that `text` names in the screens' own form, mm-dd-yyyy: exactly
// two digits of month, a hyphen, two of day, a hyphen and four of year.
// From 1583 on it must be a day of the Gregorian calendar; before it, any
// month 01 to 12 and day 01 to 31, as a clock could show, which the day
// numbers then refuse as a clock's would. Empty for any other text.
std::optional<LocalDate> DateOfText(std::string_view text);

}  // namespace qvd4ren

#endif  // QVD4REN_CALENDAR_DATE_OF_TEXT_H_
