#include "calendar/date_today.h"

#include <cstdint>

#include "output/run_error.h"

namespace qvd4ren {

namespace {

// At least `width` digits, and a minus sign before those of a negative
// value, as in -0005.
std::string Digits(std::int64_t value, std::size_t width) {
  const auto bits = static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(value < 0 ? 0U - bits : bits);
  if (digits.size() < width) {
    digits.insert(0, width - digits.size(), '0');
  }
  return value < 0 ? "-" + digits : digits;
}

}  // namespace

std::string DateText(const LocalDate& date) {
  return Digits(date.month, 2) + "-" + Digits(date.day, 2) + "-" +
         Digits(date.year, 4);
}

std::string DateToday(Env& env, Where where) {
  const std::optional<LocalDate> today = env.Today();
  if (!today) {
    Raise(kOverflow, where);  // the time lies beyond the calendar
  }
  return DateText(*today);
}

}  // namespace qvd4ren
