/*
 * Turns today's date into day counts and writes each sentence twice, to the colour file and then
 * to the plain one. A count is worked out once and handed to both calls, so the two files show the
 * same number. The anniversary line comes last, once its date has been reached.
 */
#include "welcome/counter_lines.h"

#include <cstdint>

#include "calendar/date2julian.h"
#include "output/line.h"
#include "welcome/screens.h"

namespace qvd4ren {

namespace {

constexpr std::string_view kDay = "               Day";  // 15 spaces first

std::int32_t DaysSince(LineWriter& out, std::string_view today,
                       std::string_view date) {
  // Today goes first, so the count grows as time passes: from a base of 12-31-1992, 01-01-1993 is
  // day 1.
  return DaySpan(Date2Julian(today, out), Date2Julian(date, out));
}

}  // namespace

void WriteCounterLines(LineWriter& out, std::string_view today) {
  const std::int32_t tax = DaysSince(out, today, "12-31-1992");
  constexpr std::string_view kTax =
      "of Tax Retroactivity ( Dead, Elite, Rich )";
  WriteLine(out, kAnsiFile, kEscape, "[37m", kDay, tax, kTax);
  WriteLine(out, kPlainFile, kDay, tax, kTax);

  // The reverse order of DaysSince, so this count falls as today advances: on 01-19-1997 it is 1.
  const std::int32_t left =
      DaySpan(Date2Julian(kTermEnd, out), Date2Julian(today, out));
  // 14 spaces: the number's own leading space lines it up under "Day".
  constexpr std::string_view kLeftIndent = "              ";
  constexpr std::string_view kLeft = "days left in the Vostrel Administration.";
  WriteLine(out, kAnsiFile, kEscape, "[34m", kLeftIndent, left, kLeft);
  WriteLine(out, kPlainFile, kLeftIndent, left, kLeft);

  const std::int32_t radio = DaysSince(out, today, "07-31-1988");
  const std::int32_t television = DaysSince(out, today, "08-13-1992");
  // Ends in "Day" to label the television count that follows on the same line.
  constexpr std::string_view kRadio = "of DXR radio.  Day";
  constexpr std::string_view kTelevision = "of DXR television.";
  WriteLine(out, kAnsiFile, kEscape, "[31m", kDay, radio, kRadio, television,
            kTelevision);
  WriteLine(out, kPlainFile, kDay, radio, kRadio, television, kTelevision);

  // Compared as day numbers because the text begins with the month: "01-01-1995" would sort before
  // "05-27-1994".
  if (Date2Julian(today, out) >= Date2Julian("05-27-1994", out)) {
    AnniversaryLine(out, today);
  }
}

void AnniversaryLine(LineWriter& out, std::string_view today) {
  const std::int32_t days = DaysSince(out, today, "05-26-1994");
  // Day 28 is 06-23-1994. Either choice leaves one space before the names, since kBliss and "the
  // new " both end in one.
  const std::string_view couple =
      days <= 28 ? std::string_view("the new ") : std::string_view();
  constexpr std::string_view kBliss = "of wedded bliss for ";
  constexpr std::string_view kNames = "Mr. & Mrs. Pendlake.";
  // The only reset of the run: the colours before it carry on.
  WriteLine(out, kAnsiFile, kEscape, "[37m", kDay, days, kBliss, couple, kNames,
            kEscape, "[0m");
  WriteLine(out, kPlainFile, kDay, days, kBliss, couple, kNames);
}

}  // namespace qvd4ren
