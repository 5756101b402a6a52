/*
 * Turns one clock reading into a day number, compares it with both ends of the term, then writes
 * the coloured and plain screens through one LineWriter, told apart by channel.
 */
#include "welcome/welcome_run.h"

#include <cstdint>
#include <string>

#include "calendar/date2julian.h"
#include "calendar/date_today.h"
#include "output/line.h"
#include "welcome/banner.h"
#include "welcome/counter_lines.h"
#include "welcome/notice_screens.h"
#include "welcome/screens.h"
#include "welcome/title_art.h"

namespace qvd4ren {

void WelcomeRun(LineWriter& out) {
  WriteConsoleBanner(out);

  // One reading of the clock serves the run, so that one across midnight
  // shows no two days (docs/chosen-on-purpose.md).
  const std::string today = DateToday(out);
  const std::int32_t today_number = Date2Julian(today, out);
  const std::int32_t base_number = Date2Julian(kTermBase, out);
  const std::int32_t term_day = DaySpan(today_number, base_number);

  out.OpenOutput("welcome.ans", kAnsiFile);
  out.OpenOutput("welcome.msg", kPlainFile);

  // The end date itself already counts as over, so 01-19-1997 is the last date that skips this
  // branch.
  if (today_number >= Date2Julian(kTermEnd, out)) {
    TermEndedScreen(out, today);
  }
  // The base date is still too early: 01-20-1993, day 1, is the first to pass.
  if (today_number <= base_number) {
    DateWrongNotice(out, today);
  }

  WriteTitleArt(out);
  constexpr std::string_view kItIs = "               It is ";
  // Bold is still on from the title art, so this red is bright.
  WriteLine(out, kAnsiFile, kEscape, "[31m", kItIs, today, ".  Day", term_day,
            "of Quenlor Vask Dembrey.");
  WritePlainHeader(out);
  WriteLine(out, kPlainFile, kItIs, today, ".  Day", term_day,
            "of Quenlor Vask Dembrey.");
  WriteCounterLines(out, today);

  out.CloseChannel(kAnsiFile);
  out.CloseChannel(kPlainFile);
  // Must not return, since WelcomeRun is [[noreturn]].
  out.EndRun();
}

}  // namespace qvd4ren
