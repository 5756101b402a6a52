#include "calendar/field_value.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qvd4ren {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The characters of a field with the blanks left out.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) { SkipBlanks(); }
  [[nodiscard]] char Peek() const {
    return at_ < text_.size() ? text_[at_] : '\0';
  }
  void Next() {
    ++at_;
    SkipBlanks();
  }

 private:
  void SkipBlanks() {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
  }
  std::string_view text_;
  std::size_t at_ = 0;
};

// Enough digits for a value below 10^5 and 80 after the point, which tell
// the value apart from any number of 64 binary places; of the digits after
// them only whether one is not zero counts.
constexpr std::size_t kKeptDigits = 96;

// A decimal number: 0.d1d2d3... times 10^order, d1 not zero.
struct Decimal {
  bool negative = false;
  bool has_digit = false;  // no digit at all reads as 0
  std::array<std::uint8_t, kKeptDigits> digits{};
  std::size_t count = 0;      // significant digits kept
  bool more_nonzero = false;  // a digit that is not zero after them
  std::int64_t order = 0;
};

Decimal Scan(std::string_view field) {
  Decimal number;
  Cursor in(field);
  if (in.Peek() == '+' || in.Peek() == '-') {
    number.negative = in.Peek() == '-';
    in.Next();
  }
  bool point = false;
  for (;; in.Next()) {
    const char c = in.Peek();
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!IsDigit(c)) break;
    number.has_digit = true;
    if (number.count == 0 && c == '0') {
      if (point) --number.order;  // a zero between the point and d1
      continue;
    }
    if (!point) ++number.order;
    if (number.count < kKeptDigits) {
      number.digits[number.count++] = static_cast<std::uint8_t>(c - '0');
    } else if (c != '0') {
      number.more_nonzero = true;
    }
  }
  if (!number.has_digit) return number;
  const char letter = in.Peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    in.Next();
    bool negative = false;
    if (in.Peek() == '+' || in.Peek() == '-') {
      negative = in.Peek() == '-';
      in.Next();
    }
    // Held far below the range of 64 bits, and far beyond any order that
    // can still read as a field value.
    constexpr std::int64_t kCap = std::int64_t{1} << 40;
    std::int64_t exponent = 0;
    for (; IsDigit(in.Peek()); in.Next()) {
      exponent = exponent * 10 + (in.Peek() - '0');
      if (exponent > kCap) exponent = kCap;
    }
    number.order += negative ? -exponent : exponent;
  }
  return number;
}

// The first 64 binary places of the fraction 0.f1f2f3... of `digits` from
// `first` on, and whether any place after them is not zero.
struct Fraction {
  std::uint64_t bits = 0;
  bool sticky = false;
};

Fraction BinaryFraction(const Decimal& number, std::size_t first) {
  Fraction fraction;
  if (first >= number.count) {
    return fraction;  // a whole number
  }
  // Doubled 64 times: each time the digit carried out of the point is the
  // next binary place.
  std::array<std::uint8_t, kKeptDigits> digits = number.digits;
  for (int place = 0; place < 64; ++place) {
    unsigned carry = 0;
    for (std::size_t i = number.count; i > first; --i) {
      const unsigned doubled = 2U * digits[i - 1] + carry;
      digits[i - 1] = static_cast<std::uint8_t>(doubled % 10U);
      carry = doubled / 10U;
    }
    fraction.bits = (fraction.bits << 1U) | carry;
  }
  fraction.sticky = number.more_nonzero;
  for (std::size_t i = first; i < number.count; ++i) {
    fraction.sticky = fraction.sticky || digits[i] != 0;
  }
  return fraction;
}

// The magnitude as a double would hold it, rounded to the nearest whole
// number, ties to the even one: the integer part k, and whether the double
// nearest the value lies above, on or below k + 1/2. It lies on it when the
// value is within half a unit in the last place of it; a tie at exactly
// half a unit goes to k + 1/2 too, whose last binary place is even. The
// unit is 2^(e-52) for k + 1/2 in [2^e, 2^(e+1)), and 2^-54 just below 1/2.
std::uint32_t RoundedMagnitude(const Decimal& number) {
  const auto whole_digits = static_cast<std::size_t>(number.order);
  std::uint32_t whole = 0;
  for (std::size_t i = 0; i < whole_digits; ++i) {
    whole = whole * 10U + (i < number.count ? number.digits[i] : 0U);
  }
  const Fraction fraction = BinaryFraction(number, whole_digits);
  // Half a unit in the last place, in units of 2^-64, above and below.
  std::uint64_t half_unit_above = 1024;  // 2^-54, for k = 0
  std::uint64_t half_unit_below = 512;   // 2^-55
  if (whole > 0) {
    int e = 0;
    while ((whole >> static_cast<unsigned>(e + 1)) != 0) ++e;
    half_unit_above = half_unit_below = std::uint64_t{1}
                                        << static_cast<unsigned>(e + 11);
  }
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63U;
  bool on_half = false;
  if (fraction.bits >= kHalf) {
    const std::uint64_t above = fraction.bits - kHalf;
    on_half = above < half_unit_above ||
              (above == half_unit_above && !fraction.sticky);
    if (!on_half) return whole + 1;
  } else {
    on_half = kHalf - fraction.bits <= half_unit_below;
    if (!on_half) return whole;
  }
  return whole % 2U == 0 ? whole : whole + 1;
}

// Plain digits, the form of every date the tool makes, in short: up to
// five of them need none of the above.
std::optional<std::int32_t> PlainDigits(std::string_view field) {
  if (field.empty() || field.size() > 5) {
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

std::optional<std::int16_t> ReadFieldValue(std::string_view field) {
  if (const std::optional<std::int32_t> plain = PlainDigits(field)) {
    if (*plain > 32767) return std::nullopt;
    return static_cast<std::int16_t>(*plain);
  }
  const Decimal number = Scan(field);
  if (!number.has_digit || number.count == 0 || number.order < 0) {
    return 0;  // below 1/10
  }
  if (number.order > 5) {
    return std::nullopt;  // 100000 or more
  }
  const std::uint32_t magnitude = RoundedMagnitude(number);
  if (number.negative) {
    if (magnitude > 32768U) return std::nullopt;
    return static_cast<std::int16_t>(-static_cast<std::int32_t>(magnitude));
  }
  if (magnitude > 32767U) return std::nullopt;
  return static_cast<std::int16_t>(magnitude);
}

}  // namespace qvd4ren
