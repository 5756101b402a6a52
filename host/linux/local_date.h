#ifndef QVD4REN_HOST_LINUX_LOCAL_DATE_H_
#define QVD4REN_HOST_LINUX_LOCAL_DATE_H_

#include <ctime>
#include <optional>

#include "host/env.h"

namespace qvd4ren {

// The calendar date of a broken-down local time, for any year it holds.
// Empty when its month or day lies outside the calendar.
std::optional<LocalDate> LocalDateOf(const std::tm& local);

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_LINUX_LOCAL_DATE_H_
