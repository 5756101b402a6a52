/*
 * Does 64-bit division and variable shifts with 32-bit operations and constant shifts only. The
 * four division entry points share one unsigned routine; the signed two feed it magnitudes and put
 * the sign back afterwards. The shifts split the value into halves, move bits between them and
 * join them again.
 */
#include "runtime/dos/int64_helpers.h"

namespace {

// A shift by a variable amount is done on the halves, since the compiler
// may turn one on the whole into a call of the very helpers below. Shifts
// by a constant it always does itself.
struct Halves {
  std::uint32_t high;
  std::uint32_t low;
};

Halves Split(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  return {static_cast<std::uint32_t>(bits >> 32U),
          static_cast<std::uint32_t>(bits)};
}

std::int64_t Join(Halves halves) {
  return static_cast<std::int64_t>((std::uint64_t{halves.high} << 32U) |
                                   halves.low);
}

struct Division {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

Division DivideUnsigned(std::uint64_t dividend, std::uint64_t divisor) {
  // When both values fit in 32 bits, one 32-bit division gives the exact result and the loop is
  // spared.
  if (((dividend | divisor) >> 32U) == 0) {
    const auto n = static_cast<std::uint32_t>(dividend);
    const auto d = static_cast<std::uint32_t>(divisor);
    return {n / d, n % d};
  }
  // One bit of the quotient a step, from the top.
  Division result{0, 0};
  // After each step the remainder is below the divisor. It also never exceeds the dividend bits
  // taken so far, at most 63 of them before the last shift, so shifting it left loses nothing.
  for (int step = 0; step < 64; ++step) {
    result.remainder = (result.remainder << 1U) | (dividend >> 63U);
    dividend <<= 1U;
    result.quotient <<= 1U;
    if (result.remainder >= divisor) {
      result.remainder -= divisor;
      result.quotient |= 1U;
    }
  }
  return result;
}

std::uint64_t Magnitude(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  // Negating in unsigned arithmetic wraps instead of overflowing, so the smallest value gives
  // 2^63.
  return value < 0 ? 0U - bits : bits;
}

std::int64_t Signed(std::uint64_t magnitude, bool negative) {
  return static_cast<std::int64_t>(negative ? 0U - magnitude : magnitude);
}

}  // namespace

extern "C" {
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)

std::uint64_t __udivdi3(std::uint64_t dividend, std::uint64_t divisor) {
  return DivideUnsigned(dividend, divisor).quotient;
}

std::uint64_t __umoddi3(std::uint64_t dividend, std::uint64_t divisor) {
  return DivideUnsigned(dividend, divisor).remainder;
}

std::int64_t __divdi3(std::int64_t dividend, std::int64_t divisor) {
  // The quotient is negative only when the signs differ: -7 / 2 divides 7 by 2 and turns 3 into
  // -3.
  return Signed(
      DivideUnsigned(Magnitude(dividend), Magnitude(divisor)).quotient,
      (dividend < 0) != (divisor < 0));
}

std::int64_t __moddi3(std::int64_t dividend, std::int64_t divisor) {
  return Signed(
      DivideUnsigned(Magnitude(dividend), Magnitude(divisor)).remainder,
      dividend < 0);
}

std::int64_t __ashldi3(std::int64_t value, int shift) {
  const Halves v = Split(value);
  const auto n = static_cast<unsigned>(shift);
  // A count of 0 must leave here, since the last line would shift a 32-bit half by 32, which is
  // undefined.
  if (n == 0) return value;
  if (n >= 32) return Join({v.low << (n - 32), 0});
  // The bits pushed out of the low half enter the high half from below: for a count of 4, the low
  // half's top 4 bits.
  return Join({(v.high << n) | (v.low >> (32 - n)), v.low << n});
}

std::int64_t __lshrdi3(std::int64_t value, int shift) {
  const Halves v = Split(value);
  const auto n = static_cast<unsigned>(shift);
  if (n == 0) return value;
  if (n >= 32) return Join({0, v.high >> (n - 32)});
  return Join({v.high >> n, (v.low >> n) | (v.high << (32 - n))});
}

std::int64_t __ashrdi3(std::int64_t value, int shift) {
  const Halves v = Split(value);
  const auto n = static_cast<unsigned>(shift);
  // The sign, copied into every bit.
  const std::uint32_t sign = value < 0 ? ~std::uint32_t{0} : 0;
  if (n == 0) return value;
  if (n >= 32) {
    // A count of 32 moves the high half down whole, as the sign would otherwise be shifted by 32.
    // For 40, the high half moves down 8 and the sign fills the 24 bits above it.
    return Join(
        {sign, n == 32 ? v.high : (v.high >> (n - 32)) | (sign << (64 - n))});
  }
  return Join({(v.high >> n) | (sign << (32 - n)),
               (v.low >> n) | (v.high << (32 - n))});
}

// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
}
