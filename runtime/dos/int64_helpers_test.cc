/*
 * Checks the division helpers by multiplying back, and the shift helpers against the built-in
 * operators. Values supplies the operands for all three tests, which pair them up for division and
 * combine each with every count from 0 to 63 for shifts. A few results written out as numbers
 * stand beside these sweeps, so that the checking functions are not the only judge.
 */
#include "runtime/dos/int64_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Values at the edges of every width a helper splits at, and a spread of
// others from a fixed generator.
std::vector<std::uint64_t> Values() {
  std::vector<std::uint64_t> values = {0, 1, 2, 3, 7, 9, 10, 100, 1461};
  for (unsigned bit = 1; bit < 64; ++bit) {
    const std::uint64_t power = std::uint64_t{1} << bit;
    // The neighbours of 2^32 matter most, as division changes there from one 32-bit operation to
    // the bit-by-bit loop.
    values.insert(values.end(), {power - 1, power, power + 1});
  }
  std::uint64_t state = 0x9E3779B97F4A7C15U;
  for (int i = 0; i < 300; ++i) {
    state = state * 6364136223846793005U + 1442695040888963407U;
    // The growing shift, 0 to 63 and round again, yields values of all widths; unshifted, nearly
    // all would be close to 64 bits wide.
    values.push_back(state >> (i % 64));
  }
  return values;
}

// A quotient and remainder held to what they mean: q * d + r is n, in
// arithmetic that does not wrap, and r is smaller than d, and takes the
// sign of n. Not to the operators: on a 32-bit target the compiler's own
// 64-bit division calls the very helpers under test.
::testing::AssertionResult IsUnsignedDivision(std::uint64_t n, std::uint64_t d,
                                              std::uint64_t q,
                                              std::uint64_t r) {
  std::uint64_t product = 0;
  std::uint64_t sum = 0;
  // Together these conditions admit just one pair of q and r. Without the overflow checks, a wrong
  // quotient could wrap round to n and pass.
  if (r < d && !__builtin_mul_overflow(q, d, &product) &&
      !__builtin_add_overflow(product, r, &sum) && sum == n) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << n << " / " << d << " gave " << q << ", remainder " << r;
}

std::uint64_t Magnitude(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  return value < 0 ? 0 - bits : bits;
}

::testing::AssertionResult IsSignedDivision(std::int64_t n, std::int64_t d,
                                            std::int64_t q, std::int64_t r) {
  std::int64_t product = 0;
  std::int64_t sum = 0;
  // The sign condition is what demands truncation: for -7 / 2, a quotient of -4 with remainder 1
  // also multiplies back and is small enough, but its remainder has the wrong sign. Magnitudes are
  // compared because the smallest value has no positive counterpart.
  if (Magnitude(r) < Magnitude(d) && (r == 0 || (r < 0) == (n < 0)) &&
      !__builtin_mul_overflow(q, d, &product) &&
      !__builtin_add_overflow(product, r, &sum) && sum == n) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << n << " / " << d << " gave " << q << ", remainder " << r;
}

TEST(Int64Helpers, UnsignedDivisionGivesTheQuotientAndRemainder) {
  EXPECT_EQ(__udivdi3(7, 2), 3U);
  EXPECT_EQ(__umoddi3(7, 2), 1U);
  // This dividend is wider than 32 bits and so goes through the loop, unlike 7 / 2 above.
  EXPECT_EQ(__udivdi3(~std::uint64_t{0}, 10), 1844674407370955161U);
  EXPECT_EQ(__umoddi3(~std::uint64_t{0}, 10), 5U);
  const std::vector<std::uint64_t> values = Values();
  for (std::uint64_t n : values) {
    for (std::uint64_t d : values) {
      if (d == 0) continue;
      ASSERT_TRUE(IsUnsignedDivision(n, d, __udivdi3(n, d), __umoddi3(n, d)));
    }
  }
}

TEST(Int64Helpers, SignedDivisionTruncatesTowardZero) {
  EXPECT_EQ(__divdi3(-7, 2), -3);
  EXPECT_EQ(__moddi3(-7, 2), -1);
  EXPECT_EQ(__divdi3(7, -2), -3);
  EXPECT_EQ(__moddi3(7, -2), 1);
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(__divdi3(kMin, 1), kMin);
  // Both magnitudes are 2^63 here, so the divisor uses the top bit of the unsigned routine.
  EXPECT_EQ(__divdi3(kMin, kMin), 1);
  EXPECT_EQ(__divdi3(kMin, 10), -922337203685477580);
  EXPECT_EQ(__moddi3(kMin, 10), -8);
  const std::vector<std::uint64_t> values = Values();
  for (std::uint64_t a : values) {
    for (std::uint64_t b : values) {
      const auto n = static_cast<std::int64_t>(a);
      const auto d = static_cast<std::int64_t>(b);
      // The smallest value divided by -1 would be 2^63, one more than the type holds, so the
      // helpers promise nothing for it.
      if (d == 0 || (n == kMin && d == -1)) continue;
      ASSERT_TRUE(IsSignedDivision(n, d, __divdi3(n, d), __moddi3(n, d)));
    }
  }
}

TEST(Int64Helpers, ShiftsAgreeWithTheOperatorsAtEveryCount) {
  for (std::uint64_t v : Values()) {
    const auto value = static_cast<std::int64_t>(v);
    // The counts include 0, 31, 32 and 33, where the helpers pass from one case to the next.
    for (int shift = 0; shift < 64; ++shift) {
      const auto n = static_cast<unsigned>(shift);
      // The left and logical shifts are compared on the unsigned value, so that zeros come in; the
      // arithmetic one needs the signed value, whose sign bit is copied down.
      ASSERT_EQ(__ashldi3(value, shift), static_cast<std::int64_t>(v << n))
          << v << " << " << shift;
      ASSERT_EQ(__lshrdi3(value, shift), static_cast<std::int64_t>(v >> n))
          << v << " >> " << shift;
      ASSERT_EQ(__ashrdi3(value, shift), value >> n)
          << value << " >> " << shift;
    }
  }
}

}  // namespace
