#ifndef QVD4REN_TESTS_SCREEN_DATES_H_
#define QVD4REN_TESTS_SCREEN_DATES_H_

// The dates the end-to-end tests run every build of the tool on, and what
// each must show.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/expected_text.h"

namespace qvd4ren::testing {

// Inside the counted term: the counter lines.
struct NormalDate {
  const char* faketime;  // the local time, as faketime takes it
  Counters counters;
};

inline void PrintTo(const NormalDate& d, std::ostream* os) {
  *os << d.counters.shown;
}

// The first day of the term, and the last day of its last full year,
// worked out by hand as the others are.
inline Counters FirstDayOfTheTerm() {
  return {"01-20-1993", 1, 20, 1461, 1634, 160, std::nullopt};
}
inline Counters December31st1996() {
  return {"12-31-1996", 1442, 1461, 20, 3075, 1601, 950};
}

inline std::vector<NormalDate> NormalDates() {
  return {
      {"1993-01-20 00:00:01", FirstDayOfTheTerm()},
      {"1994-05-26 23:59:59",
       {"05-26-1994", 492, 511, 970, 2125, 651, std::nullopt}},
      {"1994-05-27 12:00:00", {"05-27-1994", 493, 512, 969, 2126, 652, 1}},
      {"1994-06-04 12:00:00", June4th1994()},
      {"1994-06-23 12:00:00", {"06-23-1994", 520, 539, 942, 2153, 679, 28}},
      {"1994-06-24 12:00:00", {"06-24-1994", 521, 540, 941, 2154, 680, 29}},
      {"1997-01-19 23:59:59", {"01-19-1997", 1461, 1480, 1, 3094, 1620, 969}},
  };
}

// Outside it: a notice screen.
struct NoticeDate {
  const char* faketime;
  const char* shown;
  bool term_ended;  // else the date is before the term
};

inline void PrintTo(const NoticeDate& d, std::ostream* os) { *os << d.shown; }

inline std::vector<NoticeDate> NoticeDates() {
  return {
      {"1980-01-01 00:00:00", "01-01-1980", false},
      {"1992-12-25 12:00:00", "12-25-1992", false},
      {"1993-01-19 23:59:59", "01-19-1993", false},
      {"1997-01-20 00:00:00", "01-20-1997", true},
      {"2001-06-04 12:00:00", "06-04-2001", true},
      // Past where a 32-bit clock ends, 01-19-2038.
      {"2038-01-20 12:00:00", "01-20-2038", true},
      {"2099-12-31 12:00:00", "12-31-2099", true},
  };
}

// Days named with the date option, the clock at another: a day of the
// term, its first, the last of its last full year, a day before it and the
// day it ended.
struct NamedDay {
  const char* text;  // as the option takes it
  std::string ansi;  // the screens it must give
  std::string plain;
};

inline void PrintTo(const NamedDay& d, std::ostream* os) { *os << d.text; }

inline std::vector<NamedDay> NamedDays() {
  return {
      {"06-04-1994", NormalAnsi(June4th1994()), NormalPlain(June4th1994())},
      {"01-20-1993", NormalAnsi(FirstDayOfTheTerm()),
       NormalPlain(FirstDayOfTheTerm())},
      {"12-31-1996", NormalAnsi(December31st1996()),
       NormalPlain(December31st1996())},
      {"12-25-1992", DateWrong("12-25-1992"), DateWrong("12-25-1992")},
      {"01-20-1997", TermEndedAnsi("01-20-1997"), TermEndedPlain("01-20-1997")},
  };
}

// Values the date option refuses: no month 13, no February 30th, another
// form, digits missing, nothing.
inline std::vector<std::string> ValuesThatAreNoDay() {
  return {"13-01-1994", "02-30-1994", "1994-06-04", "6-4-1994", ""};
}

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_SCREEN_DATES_H_
