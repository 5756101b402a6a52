#ifndef QVD4REN_TESTS_LIBRARY_FIELD_READING_H_
#define QVD4REN_TESTS_LIBRARY_FIELD_READING_H_

// What a date field must read as, worked out another way, to hold the
// tool's exact decimal reading to.

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace qvd4ren::testing {

// The reading as the C library gives it: strtod's nearest double, then
// rounded to the nearest whole number, ties to even.
inline std::optional<std::int16_t> LibraryFieldReading(std::string_view field) {
  std::string text;
  bool point = false;
  bool digit = false;
  std::size_t i = 0;
  std::string clean;
  for (char c : field) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
  }
  if (i < clean.size() && (clean[i] == '+' || clean[i] == '-')) {
    text += clean[i++];
  }
  for (; i < clean.size(); ++i) {
    const char c = clean[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '.' || point) {
      break;
    }
    point = point || c == '.';
    text += c;
  }
  if (!digit) return 0;
  if (i < clean.size() &&
      std::string_view("EeDd").find(clean[i]) != std::string_view::npos) {
    std::string exponent = "e";
    std::size_t j = i + 1;
    if (j < clean.size() && (clean[j] == '+' || clean[j] == '-')) {
      exponent += clean[j++];
    }
    const std::size_t digits = j;
    while (j < clean.size() && clean[j] >= '0' && clean[j] <= '9') {
      exponent += clean[j++];
    }
    if (j > digits) text += exponent;
  }
  errno = 0;
  const double value = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE && (value > 1 || value < -1)) return std::nullopt;
  if (!(value > -40000 && value < 40000)) return std::nullopt;
  const double rounded = std::nearbyint(value);  // ties to even
  if (rounded < -32768 || rounded > 32767) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_LIBRARY_FIELD_READING_H_
