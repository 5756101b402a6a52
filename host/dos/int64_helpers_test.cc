/*
 * Checks the 64-bit division, remainder and shift helpers by calling them directly and comparing
 * each result with the built-in operator on the same operands. Values() supplies the operands for
 * all three tests; the division tests pair every value with every other, and the signed tests
 * reinterpret the same bits as signed.
 */
#include "host/dos/int64_helpers.h"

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
    values.insert(values.end(), {power - 1, power, power + 1});
  }
  std::uint64_t state = 0x9E3779B97F4A7C15U;
  for (int i = 0; i < 300; ++i) {
    state = state * 6364136223846793005U + 1442695040888963407U;
    // The growing shift varies the magnitude, from all 64 bits down to a single one, so zeros can
    // turn up here too.
    values.push_back(state >> (i % 64));
  }
  return values;
}

TEST(Int64Helpers, UnsignedDivisionAgreesWithTheOperators) {
  const std::vector<std::uint64_t> values = Values();
  for (std::uint64_t n : values) {
    for (std::uint64_t d : values) {
      if (d == 0) continue;
      ASSERT_EQ(__udivdi3(n, d), n / d) << n << " / " << d;
      ASSERT_EQ(__umoddi3(n, d), n % d) << n << " % " << d;
    }
  }
}

TEST(Int64Helpers, SignedDivisionTruncatesTowardZero) {
  // The remainder takes the dividend's sign: -7 = -3 * 2 + -1.
  EXPECT_EQ(__divdi3(-7, 2), -3);
  EXPECT_EQ(__moddi3(-7, 2), -1);
  EXPECT_EQ(__divdi3(7, -2), -3);
  EXPECT_EQ(__moddi3(7, -2), 1);
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(__divdi3(kMin, 1), kMin);
  EXPECT_EQ(__divdi3(kMin, kMin), 1);
  const std::vector<std::uint64_t> values = Values();
  for (std::uint64_t a : values) {
    for (std::uint64_t b : values) {
      const auto n = static_cast<std::int64_t>(a);
      const auto d = static_cast<std::int64_t>(b);
      // The minimum over -1 would be 2^63, one past the largest signed value, so the operator has
      // no defined result to compare with.
      if (d == 0 || (n == kMin && d == -1)) continue;
      ASSERT_EQ(__divdi3(n, d), n / d) << n << " / " << d;
      ASSERT_EQ(__moddi3(n, d), n % d) << n << " % " << d;
    }
  }
}

TEST(Int64Helpers, ShiftsAgreeWithTheOperatorsAtEveryCount) {
  for (std::uint64_t v : Values()) {
    const auto value = static_cast<std::int64_t>(v);
    for (int shift = 0; shift < 64; ++shift) {
      const auto n = static_cast<unsigned>(shift);
      ASSERT_EQ(__ashldi3(value, shift), static_cast<std::int64_t>(v << n))
          << v << " << " << shift;
      ASSERT_EQ(__lshrdi3(value, shift), static_cast<std::int64_t>(v >> n))
          << v << " >> " << shift;
      // Shifting the signed value copies the sign bit: 2^63 shifted by 63 gives -1 here but 1
      // above.
      ASSERT_EQ(__ashrdi3(value, shift), value >> n)
          << value << " >> " << shift;
    }
  }
}

}  // namespace
