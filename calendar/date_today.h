#ifndef QVD4REN_CALENDAR_DATE_TODAY_H_
#define QVD4REN_CALENDAR_DATE_TODAY_H_

#include <string>

#include "output/env.h"

namespace qvd4ren {

// A date as mm-dd-yyyy. A year beyond four digits keeps all of its digits.
std::string DateText(const LocalDate& date);

// Today's date text, asked of the clock at every call.
std::string DateToday(Env& env);

}  // namespace qvd4ren

#endif  // QVD4REN_CALENDAR_DATE_TODAY_H_
