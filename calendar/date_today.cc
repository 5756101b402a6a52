#include "calendar/date_today.h"

namespace qvd4ren {

namespace {

std::string Digits(int value, std::size_t width) {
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

std::string DateToday(Env& env) { return DateText(env.Today()); }

}  // namespace qvd4ren
