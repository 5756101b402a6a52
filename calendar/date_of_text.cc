#include "calendar/date_of_text.h"

#include <cstddef>

namespace qvd4ren {

namespace {

// The first year Date2Julian counts.
constexpr int kFirstCountedYear = 1583;

int DaysIn(int month, int year) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<LocalDate> DateOfText(std::string_view text) {
  // A digit wherever the form has one, a hyphen where it has one.
  constexpr std::string_view kForm = "00-00-0000";
  if (text.size() != kForm.size()) {
    return std::nullopt;
  }
  int fields[3] = {};  // month, day, year
  int field = 0;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const char c = text[i];
    if (kForm[i] == '-') {
      if (c != '-') {
        return std::nullopt;
      }
      ++field;
    } else if (c >= '0' && c <= '9') {
      fields[field] = fields[field] * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  const auto [month, day, year] = fields;
  if (month < 1 || month > 12 || day < 1 ||
      day > (year < kFirstCountedYear ? 31 : DaysIn(month, year))) {
    return std::nullopt;
  }
  return LocalDate{year, month, day};
}

}  // namespace qvd4ren
