/*
 * Turns a date text into a day number by integer arithmetic, and measures the distance between two
 * such numbers. The fields are read in the order month, day, year, so a failed read ends the run
 * before the year floor is tested. The year is then shifted to start in March, and the days of its
 * centuries, years and months are added up.
 */
#include "calendar/date2julian.h"

#include "calendar/date_fields.h"

namespace qvd4ren {

namespace {

// The formula works in 16- and 32-bit two's complement and keeps only the
// low bits of each step.
std::int16_t Wrap16(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

std::int32_t Wrap32(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

std::int32_t Date2Julian(std::string_view date, LineWriter& writer,
                         Where where) {
  std::int16_t month = DateMonth(date, writer, where);
  const std::int16_t day = DateDay(date, writer, where);
  std::int16_t year = DateYear(date, writer, where);
  if (year < 1583) {
    writer.WriteText("Date2Julian:  Year is less than 1583", where);
    writer.EndLine(where);
    writer.EndRun(where);
  }
  // Count from March, so that the leap day ends the year.
  if (month > 2) {
    month = Wrap16(month - 3);
  } else {
    month = Wrap16(month + 9);
    year = Wrap16(year - 1);
  }
  const std::int16_t century = Wrap16(year / 100);
  const std::int16_t year_of_century = Wrap16(year % 100);
  const std::int32_t j1 = Wrap32(std::int64_t{146097} * century) / 4;
  const std::int32_t j2 = Wrap32(std::int64_t{1461} * year_of_century) / 4;
  // Days before the month, counted from March: for July (153 * 4 + 2) / 5 = 122.
  const std::int16_t days = Wrap16(Wrap16(Wrap16(153 * month) + 2) / 5 + day);
  const std::int32_t j3 = Wrap32(std::int64_t{days} + 1721119);
  // For 06-04-1994: 34333 + 693960 + (96 + 1721119) = 2449508.
  return Wrap32(std::int64_t{Wrap32(std::int64_t{j2} + j1)} + j3);
}

std::int32_t DaySpan(std::int32_t a, std::int32_t b) {
  // Unsigned, because a signed subtraction could overflow, which is undefined.
  const std::uint32_t difference =
      static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b);
  const bool negative = (difference & 0x80000000U) != 0U;
  return static_cast<std::int32_t>(negative ? 0U - difference : difference);
}

}  // namespace qvd4ren
