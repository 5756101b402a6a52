/*
 * Holds the fixed opening texts and sends them to a LineWriter: a twelve-line block for the
 * console and a three-line header for the plain file. The console block is stored ready padded,
 * and its shape is checked at compile time, so writing it is a bare loop.
 */
#include "welcome/banner.h"

#include <array>
#include <string_view>

#include "output/line.h"
#include "welcome/screens.h"

namespace qvd4ren {

namespace {

constexpr std::string_view kCopyright =
    "Copyright (C) 1994 Harlo Penwik.  All rights reserved.";

constexpr std::string_view kBlank =
    "                                                                   ";

constexpr std::array<std::string_view, 12> kConsoleBanner = {
    kBlank,
    "Quenlor Vask Dembrey for Renegade BBS   Version 1.00  June 4, 1994 ",
    "Copyright (C) 1994 Harlo Penwik.  All rights reserved.             ",
    kBlank,
    kBlank,
    "Calculates days Quenlor Vask Dembrey by the Vostrel Administration ",
    "as counted by Jory Pendlake on his number one Radio and TV programs",
    kBlank,
    "Writes the output to a file named WELCOME.ANS ( This is an ANSI    ",
    "graphic file ) and Welcome.MSG ( This is a plain ASCII file ) in   ",
    "the current DOS directory.                                         ",
    kBlank,
};

constexpr bool AllConsoleWide() {
  for (std::string_view line : kConsoleBanner) {
    if (line.size() != 67) return false;
  }
  return kConsoleBanner[2].starts_with(kCopyright);
}
static_assert(AllConsoleWide());

constexpr std::string_view kIndent = "               ";  // 15 spaces

}  // namespace

void WriteConsoleBanner(LineWriter& out) {
  for (std::string_view line : kConsoleBanner) {
    out.WriteText(line);
    out.EndLine();
  }
}

// Unlike the console lines, these name kPlainFile and get their margin from kIndent as a separate
// piece, so kCopyright serves here without padding.
void WritePlainHeader(LineWriter& out) {
  WriteLine(out, kPlainFile, kIndent,
            "Quenlor Vask Dembrey for Renegade BBS Welcome Screen.");
  WriteLine(out, kPlainFile, kIndent, kCopyright);
  WriteLine(out, kPlainFile, Blanks(87));
}

}  // namespace qvd4ren
