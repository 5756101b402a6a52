#include "calendar/field_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "output/run_error.h"

namespace qvd4ren {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number at the start of `field`, blanks removed, in the form that
// from_chars reads: [-]digits[.digits][e[-]digits]. Also tells whether the
// magnitude is above 1, to tell overflow from underflow.
struct Number {
  std::string text;
  bool has_digit = false;
  bool above_one = false;
};

Number Scan(std::string_view field) {
  std::string clean;
  for (char c : field) {
    if (!IsBlank(c)) clean += c;
  }
  Number number;
  std::size_t i = 0;
  auto peek = [&] { return i < clean.size() ? clean[i] : '\0'; };
  if (peek() == '+' || peek() == '-') {
    if (clean[i] == '-') number.text += '-';
    ++i;
  }
  // Decimal order of the first significant digit, kept small: only its
  // sign matters when the value leaves the double range.
  long long order = 0;
  bool significant = false;
  bool point = false;
  for (;; ++i) {
    const char c = peek();
    if (IsDigit(c)) {
      number.has_digit = true;
      significant = significant || c != '0';
      if (!point && significant) ++order;
      if (point && !significant) --order;
      number.text += c;
    } else if (c == '.' && !point) {
      point = true;
      number.text += c;
    } else {
      break;
    }
  }
  if (!number.has_digit) {
    return number;
  }
  const char letter = peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    ++i;
    std::string exponent;
    bool negative = false;
    if (peek() == '+' || peek() == '-') {
      negative = clean[i] == '-';
      ++i;
    }
    long long value = 0;
    for (; IsDigit(peek()); ++i) {
      exponent += clean[i];
      value = std::min(value * 10 + (clean[i] - '0'), 1LL << 40);
    }
    if (!exponent.empty()) {
      number.text += negative ? "e-" : "e";
      number.text += exponent;
      order += negative ? -value : value;
    }
  }
  number.above_one = significant && order > 0;
  return number;
}

// Nearest integer, ties to the even one.
double RoundHalfEven(double x) {
  const double floor = std::floor(x);
  const double fraction = x - floor;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) {
    return floor + 1.0;
  }
  return floor;
}

}  // namespace

std::int16_t ReadFieldValue(std::string_view field, const Where& where) {
  const Number number = Scan(field);
  if (!number.has_digit) {
    return 0;
  }
  double value = 0.0;
  const char* first = number.text.data();
  const char* last = first + number.text.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (error == std::errc::result_out_of_range) {
    if (number.above_one) {
      Raise(kOverflow, where);
    }
    return 0;  // too small to tell from zero
  }
  const double rounded = RoundHalfEven(value);
  if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
        rounded <= std::numeric_limits<std::int16_t>::max())) {
    Raise(kOverflow, where);
  }
  return static_cast<std::int16_t>(rounded);
}

}  // namespace qvd4ren
