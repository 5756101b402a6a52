#include "calendar/field_value.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <string>
#include <vector>

#include "calendar/date_fields.h"
#include "output/run_error.h"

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
  EXPECT_EQ(ReadFieldValue(GetParam().text), GetParam().value)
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
                      FieldCase{"0.000000000000000000000000000012E31", 120}));

INSTANTIATE_TEST_SUITE_P(
    TiesToEven, FieldValueTest,
    ::testing::Values(FieldCase{"0.5", 0}, FieldCase{"1.5", 2},
                      FieldCase{"2.5", 2}, FieldCase{"-2.5", -2},
                      FieldCase{"-0.5", 0}, FieldCase{"1993.5", 1994},
                      FieldCase{"1994.5", 1994}, FieldCase{"1994.500001", 1995},
                      FieldCase{"1994.49", 1994}, FieldCase{"32767.4", 32767},
                      FieldCase{"-32768.5", -32768}));

INSTANTIATE_TEST_SUITE_P(
    TheRestIsIgnored, FieldValueTest,
    ::testing::Values(FieldCase{"12-31", 12}, FieldCase{"abc", 0},
                      FieldCase{"6/", 6}, FieldCase{"19x94", 19},
                      FieldCase{"&H10", 0}, FieldCase{"10#", 10}));

TEST(FieldValue, OverflowIsErrorSix) {
  for (const std::string& text : std::vector<std::string>{
           "32767.5", "32768", "-32768.51", "-32769", "1E5", "1E309", "-1E309",
           "1E99999999999999999999", "99999999999999999999999999999",
           std::string(30000, '9')}) {
    try {
      ReadFieldValue(text);
      ADD_FAILURE() << text.substr(0, 40) << " read";
    } catch (const RunError& error) {
      EXPECT_EQ(error.number(), kOverflow) << text.substr(0, 40);
      EXPECT_STREQ(error.what(), "Overflow");
    }
  }
}

TEST(FieldValue, AFieldOfThirtyThousandDigitsAfterThePointIsZero) {
  EXPECT_EQ(ReadFieldValue("0." + std::string(30000, '0') + "1"), 0);
}

TEST(DateFields, AreTakenByPositionAlone) {
  EXPECT_EQ(DateMonth("06-04-1994"), 6);
  EXPECT_EQ(DateDay("06-04-1994"), 4);
  EXPECT_EQ(DateYear("06-04-1994"), 1994);
  EXPECT_EQ(DateYear("06x04x1994"), 1994);
  EXPECT_EQ(DateMonth("123"), 12);  // at most two characters
  EXPECT_EQ(DateDay("06-4"), 4);    // ends inside the field
  EXPECT_EQ(DateDay("06-"), 0);     // ends before it
  EXPECT_EQ(DateYear("06-04-"), 0);
  EXPECT_EQ(DateYear(""), 0);
}

}  // namespace
}  // namespace qvd4ren
