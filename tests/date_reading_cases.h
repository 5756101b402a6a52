#ifndef QVD4REN_TESTS_DATE_READING_CASES_H_
#define QVD4REN_TESTS_DATE_READING_CASES_H_

// Date fields and date texts with what each reads as, written out by
// hand: the unit tests read them, and the DOS build is held to the same
// readings under DOSBox.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace qvd4ren::testing {

struct FieldCase {
  std::string text;
  std::int16_t value;
};

// Quoted, with escapes for the blanks that are control characters, so that
// the case's name in a test listing holds none.
inline void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text);
}

struct DayNumberCase {
  const char* date;
  std::int32_t day_number;
};

inline void PrintTo(const DayNumberCase& c, std::ostream* os) {
  *os << '"' << c.date << '"';
}

inline std::vector<FieldCase> FieldDigits() {
  return {{"06", 6},        {"1994", 1994},
          {"0", 0},         {"00000000000000001994", 1994},
          {"32767", 32767}, {"-32768", -32768}};
}

inline std::vector<FieldCase> FieldBlanksAnywhere() {
  return {{" 6", 6},    {"6 ", 6},        {"1 9\t9\r4\n", 1994},
          {" - 5", -5}, {"1 E 4", 10000}, {"", 0},
          {"   ", 0}};
}

inline std::vector<FieldCase> FieldSignsAndPoints() {
  return {{"+7", 7}, {"-7", -7}, {"+", 0},     {"-", 0},   {".", 0},  {"-.", 0},
          {".5", 0}, {"7.", 7},  {"1.2.3", 1}, {"+-3", 0}, {"--3", 0}};
}

inline std::vector<FieldCase> FieldExponents() {
  return {{"1E4", 10000},
          {"1e4", 10000},
          {"1D4", 10000},
          {"1d4", 10000},
          {"2E+3", 2000},
          {"25E-1", 2},
          {"7E", 7},
          {"7E+", 7},
          {"7E-", 7},
          {"7EX", 7},
          {"E4", 0},
          {"1E-400", 0},
          {"0E99999999999999999999", 0},
          {"1E-99999999999999999999", 0},
          {"0.000000000000000000000000000012E31", 120},
          {"0." + std::string(400, '0') + "1", 0},
          {"0." + std::string(400, '0') + "1E300", 0}};
}

inline std::vector<FieldCase> FieldTiesToEven() {
  return {{"0.5", 0},          {"1.5", 2},
          {"2.5", 2},          {"-2.5", -2},
          {"-0.5", 0},         {"1993.5", 1994},
          {"1994.5", 1994},    {"1994.500001", 1995},
          {"1994.49", 1994},   {"32767.4", 32767},
          {"-32768.5", -32768}};
}

// A decimal is first the double nearest it, and only that is rounded: a
// value within half a unit in the last place of k + 1/2 is k + 1/2, a tie.
inline std::vector<FieldCase> FieldNearestDoubleFirst() {
  return {// 1/2 + 2^-54, half a unit above 1/2: the tie goes to 1/2.
          {"0.50000000000000005551115123125782702118158340454101562", 0},
          {"0.500000000000000055511151231257827021181583404541015625", 0},
          {"0.5000000000000000555111512312578270211815834045410156251", 1},
          // 1/2 - 2^-55 is 1/2; 3/2 - 2^-53 is 3/2, which goes to 2.
          {"0.499999999999999972244424384371086489409208297729492188", 0},
          {"1.4999999999999998889776975374843459576368331909179687", 1},
          {"1.49999999999999988897769753748434595763683319091796875", 2},
          {"1.4999999999999999", 2},
          {"1.499999999999999", 1},
          {"2.5000000000000004", 3},
          {"2.50000000000000001", 2},
          {"32765.4999999999999", 32766},
          {"32765.499999999", 32765},
          {"32767.499999999", 32767},
          {"-32768.50000000000001", -32768}};
}

inline std::vector<FieldCase> FieldTheRestIsIgnored() {
  return {{"12-31", 12}, {"abc", 0},  {"6/", 6},
          {"19x94", 19}, {"&H10", 0}, {"10#", 10}};
}

inline std::vector<DayNumberCase> ReferenceDates() {
  return {{"07-31-1988", 2447374}, {"08-13-1992", 2448848},
          {"12-31-1992", 2448988}, {"01-19-1993", 2449007},
          {"05-26-1994", 2449499}, {"05-27-1994", 2449500},
          {"01-20-1997", 2450469}};
}

inline std::vector<DayNumberCase> WorkedValues() {
  return {{"01-01-1583", 2299239},  {"01-01-1980", 2444240},
          {"06-04-1994", 2449508},  {"01-01-2000", 2451545},
          {"02-29-2000", 2451604},  {"12-31-2099", 2488069},
          {"12-31-32767", 13689325}};
}

// Fields are not checked: the formula carries on.
inline std::vector<DayNumberCase> UncheckedFields() {
  return {{"02-29-1900", 2415080},   {"02-30-1994", 2449414},
          {"03-00-1994", 2449412},   {"00-15-1994", 2449337},
          {"12-15-1993", 2449337},   {"13-01-1994", 2449719},
          {"01-01-1995", 2449719},   {"15-01-1994", 2449780},
          {"99-99-1994", 2452449},   {"06/04/1994", 2449508},
          {" 6-04-1994", 2449508},   {"6 -04-1994", 2449508},
          {"06-04-1993.5", 2449508}, {"06-04-1E4", 5373640},
          {"-9-99-32767", 13688753}};
}

// Fields outside 16 bits once rounded, or beyond any double.
inline std::vector<std::string> FieldOverflows() {
  return {"32767.5",
          "32768",
          "-32768.51",
          "-32769",
          "1E5",
          "1E309",
          "-1E309",
          "1E99999999999999999999",
          "99999999999999999999999999999",
          "4294967297",
          "65536",
          "-65536",
          std::string(30000, '9'),
          "0." + std::string(400, '0') + "1E800",
          "32767.4999999999999"};
}

// Dates whose year lies below 1583.
inline std::vector<const char*> YearFloorDates() {
  return {"12-31-1582", "01-01-0",        "",
          "01-01-0000", "01-01--32768.5", "01-01-abc"};
}

// Dates whose year field overflows.
inline std::vector<const char*> OverflowDates() {
  return {"06-04-32767.5", "06-04-99999", "06-04-1E999", "06-04--32769"};
}

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_DATE_READING_CASES_H_
