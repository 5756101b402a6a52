#include "calendar/field_value.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "output/run_error.h"

namespace qvd4ren {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number at the start of `field`, blanks removed, in the form that
// strtod reads: [-]digits[.digits][e[-]digits]. Also tells whether the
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

// Nearest integer, ties to the even one, in integer arithmetic, which needs
// no maths library. From 2^52 on every double is whole.
double RoundHalfEven(double x) {
  constexpr double kWhole = 4503599627370496.0;  // 2^52
  if (!(x > -kWhole && x < kWhole)) {
    return x;
  }
  const auto truncated = static_cast<std::int64_t>(x);  // toward zero
  const std::int64_t floor =
      static_cast<double>(truncated) > x ? truncated - 1 : truncated;
  const double fraction = x - static_cast<double>(floor);
  if (fraction > 0.5 || (fraction == 0.5 && floor % 2 != 0)) {
    return static_cast<double>(floor + 1);
  }
  return static_cast<double>(floor);
}

// Plain digits, the form of every date the tool makes, need no floating
// point: up to nine of them are exact in 32 bits.
std::optional<std::int32_t> PlainDigits(std::string_view field) {
  if (field.empty() || field.size() > 9) {
    return std::nullopt;
  }
  std::int32_t value = 0;
  for (char c : field) {
    if (!IsDigit(c)) {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::int16_t ReadFieldValue(std::string_view field, const Where& where) {
  if (const std::optional<std::int32_t> plain = PlainDigits(field)) {
    if (*plain > std::numeric_limits<std::int16_t>::max()) {
      Raise(kOverflow, where);
    }
    return static_cast<std::int16_t>(*plain);
  }
  const Number number = Scan(field);
  if (!number.has_digit) {
    return 0;
  }
  // strtod rather than from_chars, which would bring the maths library into
  // the process. The tool never leaves the C locale, so the point is '.'.
  errno = 0;
  const double value = std::strtod(number.text.c_str(), nullptr);
  if (errno == ERANGE) {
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
