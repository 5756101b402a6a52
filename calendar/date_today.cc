#include "calendar/date_today.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "output/fatal_error.h"
#include "output/run_error.h"

namespace qvd4ren {

namespace {

// Appends at least `width` digits, and a minus sign before those of a
// negative value, as in -0005.
void AppendDigits(std::string& text, std::int64_t value, std::size_t width) {
  const auto bits = static_cast<std::uint64_t>(value);
  std::array<char, 20> digits{};
  const auto [end, error] =
      std::to_chars(digits.data(), digits.data() + digits.size(),
                    value < 0 ? 0U - bits : bits);
  const auto count = static_cast<std::size_t>(end - digits.data());
  if (value < 0) {
    text += '-';
  }
  // A zero at a time: at most three, and no call of the C library to fill.
  for (std::size_t zeros = count; zeros < width; ++zeros) {
    text += '0';
  }
  text.append(digits.data(), count);
}

}  // namespace

std::string DateText(const LocalDate& date) {
  std::string text;
  AppendDigits(text, date.month, 2);
  text += '-';
  AppendDigits(text, date.day, 2);
  text += '-';
  AppendDigits(text, date.year, 4);
  return text;
}

std::string DateToday(LineWriter& writer, Where where) {
  const std::optional<LocalDate> today = writer.env().Today();
  if (!today) {
    // The time lies beyond the calendar: no made-up date
    // (docs/chosen-on-purpose.md).
    Raise(writer, kOverflow, where);
  }
  return DateText(*today);
}

}  // namespace qvd4ren
