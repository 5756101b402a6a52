/*
 * Writes the two screens that replace the usual one when the date lies outside the counted term.
 * The block words are tables of four rows, checked for even width while compiling and written by
 * WriteWord to the colour file only; the plain file gets a one-line headline instead. The date
 * notice puts the same text in both files. Either way a channel is closed after its last line, and
 * EndRun comes after both are closed.
 */
#include "welcome/notice_screens.h"

#include <array>

#include "output/line.h"
#include "welcome/screens.h"

namespace qvd4ren {

namespace {

using Word = std::array<std::string_view, 4>;

// Block lettering in CP437: \xDB full, \xDC lower half, \xDF upper half,
// \xDE right half, \xDD left half block.
// One literal per letter cell, with the space that follows it.
// clang-format off
constexpr Word kVostrel = {
    "\xDB\xDB   \xDB\xDB " "\xDC\xDB\xDB\xDB\xDB\xDB\xDC "
    "\xDC\xDB\xDB\xDB\xDB\xDB\xDC " "\xDB\xDB\xDB\xDB\xDB\xDB\xDB "
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDC " "\xDC\xDB\xDB\xDB\xDB\xDB\xDB "
    "\xDB\xDB     ",
    "\xDB\xDB   \xDB\xDB " "\xDB\xDB   \xDB\xDB " "\xDB\xDB\xDC\xDC\xDC\xDC  "
    "  \xDE\xDB\xDD   " "\xDB\xDB   \xDB\xDB " "\xDB\xDB\xDC\xDC\xDC\xDC  "
    "\xDB\xDB     ",
    "\xDB\xDB\xDC \xDC\xDB\xDB " "\xDB\xDB   \xDB\xDB "
    " \xDF\xDF\xDF\xDF\xDB\xDB " "  \xDE\xDB\xDD   "
    "\xDB\xDB\xDB\xDB\xDB\xDB  " "\xDB\xDB\xDF\xDF\xDF\xDF  " "\xDB\xDB     ",
    " \xDF\xDB\xDB\xDB\xDF  " "\xDF\xDB\xDB\xDB\xDB\xDB\xDF "
    "\xDF\xDB\xDB\xDB\xDB\xDB\xDF " "  \xDE\xDB\xDD   "
    "\xDB\xDB  \xDF\xDB\xDB " "\xDF\xDB\xDB\xDB\xDB\xDB\xDB "
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB",
};

// The last letter has no space after it, so a row is 8 + 8 + 5 + 8 + 5 + 7 = 41 columns.
constexpr Word kCrisis = {
    "\xDC\xDB\xDB\xDB\xDB\xDB\xDC " "\xDB\xDB\xDB\xDB\xDB\xDB\xDC "
    "\xDE\xDB\xDB\xDD " "\xDC\xDB\xDB\xDB\xDB\xDB\xDC " "\xDE\xDB\xDB\xDD "
    "\xDC\xDB\xDB\xDB\xDB\xDB\xDC",
    "\xDB\xDB      " "\xDB\xDB   \xDB\xDB " " \xDB\xDB  "
    "\xDB\xDB\xDC\xDC\xDC\xDC  " " \xDB\xDB  " "\xDB\xDB\xDC\xDC\xDC\xDC ",
    "\xDB\xDB      " "\xDB\xDB\xDB\xDB\xDB\xDB  " " \xDB\xDB  "
    " \xDF\xDF\xDF\xDF\xDB\xDB " " \xDB\xDB  " " \xDF\xDF\xDF\xDF\xDB\xDB",
    "\xDF\xDB\xDB\xDB\xDB\xDB\xDF " "\xDB\xDB  \xDF\xDB\xDB "
    "\xDE\xDB\xDB\xDD " "\xDF\xDB\xDB\xDB\xDB\xDB\xDF " "\xDE\xDB\xDB\xDD "
    "\xDF\xDB\xDB\xDB\xDB\xDB\xDF",
};

// Six columns part the last letter from the question mark: 8 + 8 + 8 + 7, then 6 + 6, makes 43.
constexpr Word kOver = {
    "\xDC\xDB\xDB\xDB\xDB\xDB\xDC " "\xDB\xDB   \xDB\xDB "
    "\xDC\xDB\xDB\xDB\xDB\xDB\xDB " "\xDB\xDB\xDB\xDB\xDB\xDB\xDC" "      "
    "\xDC\xDB\xDB\xDB\xDB\xDC",
    "\xDB\xDB   \xDB\xDB " "\xDB\xDB   \xDB\xDB " "\xDB\xDB\xDC\xDC\xDC\xDC  "
    "\xDB\xDB   \xDB\xDB" "      " "\xDF \xDC\xDC\xDB\xDF",
    "\xDB\xDB   \xDB\xDB " "\xDB\xDB\xDC \xDC\xDB\xDB "
    "\xDB\xDB\xDF\xDF\xDF\xDF  " "\xDB\xDB\xDB\xDB\xDB\xDB " "      "
    "  \xDF\xDF  ",
    "\xDF\xDB\xDB\xDB\xDB\xDB\xDF " " \xDF\xDB\xDB\xDB\xDF  "
    "\xDF\xDB\xDB\xDB\xDB\xDB\xDB " "\xDB\xDB  \xDF\xDB\xDB" "      "
    "  \xDB\xDB  ",
};
// clang-format on

constexpr bool EvenRows(const Word& word, std::size_t width) {
  for (std::string_view row : word) {
    // A row left out of a table is an empty view, so it is caught here as well.
    if (row.size() != width) return false;
  }
  return true;
}
// WriteWord takes the width of the blank row from row 0 alone, which holds only while all four
// rows match. A changed letter needs its new total here. Widths must also stay within the 87
// spaces that Blanks can give, or the blank row comes out short.
static_assert(EvenRows(kVostrel, 55) && EvenRows(kCrisis, 41) &&
              EvenRows(kOver, 43));

// Ends in a space because the date is written straight after it.
constexpr std::string_view kReported =
    "DOS Reported this date for Quenlor Vask Dembrey: ";
constexpr std::string_view kScreenCredit =
    "Screen via Quenlor Vask Dembrey for Renegade by Harlo Penwik";

// A word and the blank row under it, as wide as the word.
void WriteWord(LineWriter& out, const Word& word) {
  for (std::string_view row : word) {
    WriteLine(out, kAnsiFile, row);
  }
  WriteLine(out, kAnsiFile, Blanks(word[0].size()));
}

}  // namespace

void TermEndedScreen(LineWriter& out, std::string_view today) {
  // WriteWord puts a blank row only below a word, so the one above the first word is written here.
  // The art is then 1 + 3 * (4 + 1) = 16 lines.
  WriteLine(out, kAnsiFile, Blanks(kVostrel[0].size()));
  WriteWord(out, kVostrel);
  WriteWord(out, kCrisis);
  WriteWord(out, kOver);
  WriteLine(out, kAnsiFile, kReported, today);
  WriteLine(out, kAnsiFile, kScreenCredit);
  out.CloseChannel(kAnsiFile);

  constexpr std::string_view kHeadline = "*** Vostrel Crisis Over ? ***";
  // Sized from the headline, 29 columns now, so the blank lines follow any change to its text.
  constexpr std::string_view kBlank = Blanks(kHeadline.size());
  WriteLine(out, kPlainFile, kBlank);
  WriteLine(out, kPlainFile, kHeadline);
  WriteLine(out, kPlainFile, kBlank);
  WriteLine(out, kPlainFile, kReported, today);
  WriteLine(out, kPlainFile, kScreenCredit);
  out.CloseChannel(kPlainFile);
  // The function is declared [[noreturn]], so this call must not come back, and nothing placed
  // after it would run. Both channels have to be closed by now.
  out.EndRun();
}

void DateWrongNotice(LineWriter& out, std::string_view today) {
  // The order of this list decides which file is finished first, because the channel is closed
  // inside the loop.
  for (int channel : {kAnsiFile, kPlainFile}) {
    WriteLine(out, channel,
              "DOS Detected this date when QVD for Renegade ran: ", today);
    WriteLine(out, channel, "Please inform Sysop that the BBS date is wrong.");
    WriteLine(out, channel,
              "This notice from Quenlor Vask Dembrey for Renegade by Harlo "
              "Penwik.");
    out.CloseChannel(channel);
  }
  out.EndRun();
}

}  // namespace qvd4ren
