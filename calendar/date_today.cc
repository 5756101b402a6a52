#include "calendar/date_today.h"

#include <cstdint>

#include "output/run_error.h"

namespace qvd4ren {

namespace {

std::string Digits(std::int64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) {
    digits.insert(0, width - digits.size(), '0');
  }
  return digits;
}

}  // namespace

std::string DateText(const LocalDate& date) {
  return Digits(date.month, 2) + "-" + Digits(date.day, 2) + "-" +
         Digits(date.year, 4);
}

std::string DateToday(Env& env, Where where) {
  const std::optional<LocalDate> today = env.Today();
  if (!today) {
    Raise(kDeviceUnavailable, where);
  }
  return DateText(*today);
}

}  // namespace qvd4ren
