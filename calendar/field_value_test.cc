/*
 * Tests the reading of number fields in three ways: by listed cases, by random fields compared
 * with the C library, and through the date functions that cut the fields out. Up to five plain
 * digits take a short path in ReadFieldValue, while signs, points, blanks, exponents and longer
 * fields go through the full decimal scan, so both paths need cases. An overflow is an empty
 * result from ReadFieldValue itself but ends the run when it comes through a date function.
 */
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
#include "tests/date_reading_cases.h"
#include "tests/library_field_reading.h"
#include "tests/raised_error.h"

namespace qvd4ren {
namespace {

using testing::FieldCase;

class FieldValueTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldValueTest, Reads) {
  EXPECT_EQ(ReadFieldValue(GetParam().text), std::optional(GetParam().value))
      << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(Digits, FieldValueTest,
                         ::testing::ValuesIn(testing::FieldDigits()));

INSTANTIATE_TEST_SUITE_P(BlanksAnywhere, FieldValueTest,
                         ::testing::ValuesIn(testing::FieldBlanksAnywhere()));

INSTANTIATE_TEST_SUITE_P(SignsAndPoints, FieldValueTest,
                         ::testing::ValuesIn(testing::FieldSignsAndPoints()));

INSTANTIATE_TEST_SUITE_P(Exponents, FieldValueTest,
                         ::testing::ValuesIn(testing::FieldExponents()));

// Halves go to the even neighbour: 2.5 reads as 2 and 3.5 as 4.
INSTANTIATE_TEST_SUITE_P(TiesToEven, FieldValueTest,
                         ::testing::ValuesIn(testing::FieldTiesToEven()));

// The value is rounded to a double before it is rounded to an integer. 3.49999999999999999999 is
// nearest to the double 3.5, which then goes to 4, although the decimal value lies below the half.
INSTANTIATE_TEST_SUITE_P(
    NearestDoubleFirst, FieldValueTest,
    ::testing::ValuesIn(testing::FieldNearestDoubleFirst()));

INSTANTIATE_TEST_SUITE_P(TheRestIsIgnored, FieldValueTest,
                         ::testing::ValuesIn(testing::FieldTheRestIsIgnored()));

// The limit applies after rounding: 32767.5 goes to 32768 and overflows, while -32768.5 goes to
// -32768 and fits.
TEST(FieldValue, OverflowsBeyondSixteenBits) {
  for (const std::string& text : testing::FieldOverflows()) {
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
    // One field in five gets a whole part up to 99999, which crosses the 16-bit limit; the others
    // stay below 40, and -1 leaves the whole part out, so that the number starts at the point.
    const int whole = upto(4) == 0 ? upto(99999) : upto(40) - 1;
    if (whole >= 0) field += std::to_string(whole);
    field += '.';
    const int form = upto(3);
    const int length = upto(70);
    for (int k = 0; k < length; ++k) {
      if (form == 0) {
        field += pick("0123456789");
      } else {
        // A 4 followed mostly by nines, or a 5 followed mostly by zeros, lands close to one half,
        // where a small rounding error changes the result.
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
    // A stray last character can end the number, or start an exponent that has no digits.
    if (upto(10) == 0) {
      field += pick("x.-E");
    }
    const std::optional<std::int16_t> expected =
        testing::LibraryFieldReading(field);
    if (ReadFieldValue(field) != expected && ++mismatches <= 10) {
      // -99999 stands for an overflow, as no 16-bit value can equal it.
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
  // The 1 is at decimal place 30001, so an exponent of 30002 moves it to the tens.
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
  // The day starts at the fourth character, past the end of this text, so the field is empty and
  // reads as 0.
  EXPECT_EQ(DateDay("06-", writer), 0);   // ends before it
  EXPECT_EQ(DateYear("06-04-", writer), 0);
  EXPECT_EQ(DateYear("", writer), 0);
}

}  // namespace
}  // namespace qvd4ren
