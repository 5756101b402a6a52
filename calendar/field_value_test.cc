#include "calendar/field_value.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calendar/date_fields.h"
#include "host/fake/fake_env.h"
#include "output/line_writer.h"
#include "output/run_error.h"
#include "tests/library_field_reading.h"
#include "tests/raised_error.h"

namespace qvd4ren {
namespace {

struct FieldCase {
  std::string text;
  std::int16_t value;
};

// Quoted, with escapes for the blanks that are control characters, so that
// the case's name in a test listing holds none.
void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text);
}

class FieldValueTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldValueTest, Reads) {
  EXPECT_EQ(ReadFieldValue(GetParam().text), std::optional(GetParam().value))
      << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Digits, FieldValueTest,
    ::testing::Values(FieldCase{"06", 6}, FieldCase{"1994", 1994},
                      FieldCase{"0", 0},
                      FieldCase{"00000000000000001994", 1994},
                      FieldCase{"32767", 32767}, FieldCase{"-32768", -32768}));

INSTANTIATE_TEST_SUITE_P(
    BlanksAnywhere, FieldValueTest,
    ::testing::Values(FieldCase{" 6", 6}, FieldCase{"6 ", 6},
                      FieldCase{"1 9\t9\r4\n", 1994}, FieldCase{" - 5", -5},
                      FieldCase{"1 E 4", 10000}, FieldCase{"", 0},
                      FieldCase{"   ", 0}));

INSTANTIATE_TEST_SUITE_P(
    SignsAndPoints, FieldValueTest,
    ::testing::Values(FieldCase{"+7", 7}, FieldCase{"-7", -7},
                      FieldCase{"+", 0}, FieldCase{"-", 0}, FieldCase{".", 0},
                      FieldCase{"-.", 0}, FieldCase{".5", 0},
                      FieldCase{"7.", 7}, FieldCase{"1.2.3", 1},
                      FieldCase{"+-3", 0}, FieldCase{"--3", 0}));

INSTANTIATE_TEST_SUITE_P(
    Exponents, FieldValueTest,
    ::testing::Values(FieldCase{"1E4", 10000}, FieldCase{"1e4", 10000},
                      FieldCase{"1D4", 10000}, FieldCase{"1d4", 10000},
                      FieldCase{"2E+3", 2000}, FieldCase{"25E-1", 2},
                      FieldCase{"7E", 7}, FieldCase{"7E+", 7},
                      FieldCase{"7E-", 7}, FieldCase{"7EX", 7},
                      FieldCase{"E4", 0}, FieldCase{"1E-400", 0},
                      FieldCase{"0E99999999999999999999", 0},
                      FieldCase{"1E-99999999999999999999", 0},
                      FieldCase{"0.000000000000000000000000000012E31", 120},
                      FieldCase{"0." + std::string(400, '0') + "1", 0},
                      FieldCase{"0." + std::string(400, '0') + "1E300", 0}));

INSTANTIATE_TEST_SUITE_P(
    TiesToEven, FieldValueTest,
    ::testing::Values(FieldCase{"0.5", 0}, FieldCase{"1.5", 2},
                      FieldCase{"2.5", 2}, FieldCase{"-2.5", -2},
                      FieldCase{"-0.5", 0}, FieldCase{"1993.5", 1994},
                      FieldCase{"1994.5", 1994}, FieldCase{"1994.500001", 1995},
                      FieldCase{"1994.49", 1994}, FieldCase{"32767.4", 32767},
                      FieldCase{"-32768.5", -32768}));

// A decimal is first the double nearest it, and only that is rounded: a
// value within half a unit in the last place of k + 1/2 is k + 1/2, a tie.
INSTANTIATE_TEST_SUITE_P(
    NearestDoubleFirst, FieldValueTest,
    ::testing::Values(
        // 1/2 + 2^-54, half a unit above 1/2: the tie goes to 1/2.
        FieldCase{"0.50000000000000005551115123125782702118158340454101562", 0},
        FieldCase{"0.500000000000000055511151231257827021181583404541015625",
                  0},
        FieldCase{"0.5000000000000000555111512312578270211815834045410156251",
                  1},
        // 1/2 - 2^-55 is 1/2; 3/2 - 2^-53 is 3/2, which goes to 2.
        FieldCase{"0.499999999999999972244424384371086489409208297729492188",
                  0},
        FieldCase{"1.4999999999999998889776975374843459576368331909179687", 1},
        FieldCase{"1.49999999999999988897769753748434595763683319091796875", 2},
        FieldCase{"1.4999999999999999", 2}, FieldCase{"1.499999999999999", 1},
        FieldCase{"2.5000000000000004", 3}, FieldCase{"2.50000000000000001", 2},
        FieldCase{"32765.4999999999999", 32766},
        FieldCase{"32765.499999999", 32765},
        FieldCase{"32767.499999999", 32767},
        FieldCase{"-32768.50000000000001", -32768}));

INSTANTIATE_TEST_SUITE_P(
    TheRestIsIgnored, FieldValueTest,
    ::testing::Values(FieldCase{"12-31", 12}, FieldCase{"abc", 0},
                      FieldCase{"6/", 6}, FieldCase{"19x94", 19},
                      FieldCase{"&H10", 0}, FieldCase{"10#", 10}));

TEST(FieldValue, OverflowsBeyondSixteenBits) {
  for (const std::string& text : std::vector<std::string>{
           "32767.5", "32768", "-32768.51", "-32769", "1E5", "1E309", "-1E309",
           "1E99999999999999999999", "99999999999999999999999999999",
           "4294967297", "65536", "-65536", std::string(30000, '9'),
           "0." + std::string(400, '0') + "1E800", "32767.4999999999999"}) {
    EXPECT_EQ(ReadFieldValue(text), std::nullopt) << text.substr(0, 40);
  }
}

TEST(DateFields, AFieldThatOverflowsEndsTheRunWithSix) {
  FakeEnv env;
  LineWriter writer(env);
  EXPECT_EQ(testing::RaisedError(env, [&] { DateYear("06-04-32768", writer); }),
            kOverflow);
}

// Fields made to lie at the edges that matter: digits around k + 1/2 for
// whole numbers of every size, long tails of nines and zeros, exponents
// that move the point, blanks, signs and stray characters.
TEST(FieldValue, ReadsAsTheCLibraryDoes) {
  // The same fields on every run.
  // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp)
  std::mt19937 random(20261223);
  auto pick = [&](std::string_view from) {
    return from[std::uniform_int_distribution<std::size_t>(
        0, from.size() - 1)(random)];
  };
  auto upto = [&](int most) {
    return std::uniform_int_distribution<int>(0, most)(random);
  };
  std::size_t mismatches = 0;
  for (int round = 0; round < 100000; ++round) {
    std::string field;
    if (upto(3) == 0) {
      field += pick("+- ");
    }
    const int whole = upto(4) == 0 ? upto(99999) : upto(40) - 1;
    if (whole >= 0) field += std::to_string(whole);
    field += '.';
    const int form = upto(3);
    const int length = upto(70);
    for (int k = 0; k < length; ++k) {
      if (form == 0) {
        field += pick("0123456789");
      } else {
        field += k == 0 ? pick("45") : pick(form == 1 ? "9990" : "0001");
      }
    }
    if (upto(5) == 0) {
      field += pick("EeDd") + std::to_string(upto(12) - 6);
    }
    if (upto(8) == 0) {
      field.insert(
          static_cast<std::size_t>(upto(static_cast<int>(field.size()))), " ");
    }
    if (upto(10) == 0) {
      field += pick("x.-E");
    }
    const std::optional<std::int16_t> expected =
        testing::LibraryFieldReading(field);
    if (ReadFieldValue(field) != expected && ++mismatches <= 10) {
      ADD_FAILURE() << '"' << field << "\" reads as "
                    << (ReadFieldValue(field) ? *ReadFieldValue(field) : -99999)
                    << ", the C library as " << (expected ? *expected : -99999);
    }
  }
  EXPECT_EQ(mismatches, 0U);
}

TEST(FieldValue, AFieldOfThirtyThousandDigitsAfterThePointIsZero) {
  EXPECT_EQ(ReadFieldValue("0." + std::string(30000, '0') + "1"), 0);
  EXPECT_EQ(ReadFieldValue("0." + std::string(30000, '0') + "1E30000"), 0);
  EXPECT_EQ(ReadFieldValue("0." + std::string(30000, '0') + "1E30002"), 10);
}

TEST(DateFields, AreTakenByPositionAlone) {
  FakeEnv env;
  LineWriter writer(env);
  EXPECT_EQ(DateMonth("06-04-1994", writer), 6);
  EXPECT_EQ(DateDay("06-04-1994", writer), 4);
  EXPECT_EQ(DateYear("06-04-1994", writer), 1994);
  EXPECT_EQ(DateYear("06x04x1994", writer), 1994);
  EXPECT_EQ(DateMonth("123", writer), 12);  // at most two characters
  EXPECT_EQ(DateDay("01-234", writer), 23);
  EXPECT_EQ(DateDay("06-4", writer), 4);  // ends inside the field
  EXPECT_EQ(DateDay("06-", writer), 0);   // ends before it
  EXPECT_EQ(DateYear("06-04-", writer), 0);
  EXPECT_EQ(DateYear("", writer), 0);
}

}  // namespace
}  // namespace qvd4ren
