#ifndef QVD4REN_TESTS_EXPECTED_TEXT_H_
#define QVD4REN_TESTS_EXPECTED_TEXT_H_

// What the screens must hold, written out here independently of the code
// that writes them.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qvd4ren::testing {

constexpr const char* kCopyright =
    "Copyright (C) 1994 Harlo Penwik.  All rights reserved.";

// The lines joined, each ended by CR LF.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\r\n";
  return joined;
}

// The pattern of one fatal report whose message matches `messages` (a
// regular expression, grouped): CR LF, the message, the module and a
// location, CR LF.
inline std::string ReportPattern(const std::string& messages) {
  return "\r\n(" + messages +
         ") in module QVD4REN  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

// The twelve console lines of every run, 67 characters each.
inline std::string ConsoleBanner() {
  const std::string blank(67, ' ');
  const std::string copyright = kCopyright;
  return Lines({
      blank,
      "Quenlor Vask Dembrey for Renegade BBS   Version 1.00  June 4, 1994 ",
      copyright + std::string(67 - copyright.size(), ' '),
      blank,
      blank,
      "Calculates days Quenlor Vask Dembrey by the Vostrel Administration ",
      "as counted by Jory Pendlake on his number one Radio and TV programs",
      blank,
      "Writes the output to a file named WELCOME.ANS ( This is an ANSI    ",
      "graphic file ) and Welcome.MSG ( This is a plain ASCII file ) in   ",
      "the current DOS directory.                                         ",
      blank,
  });
}

// CP437 block elements from a readable stand-in: '#' full block, ',' lower
// half, '`' upper half, '(' right half, ')' left half.
inline std::string Blocks(const std::string& picture) {
  std::string bytes;
  for (char c : picture) {
    switch (c) {
      case '#':
        bytes += '\xDB';
        break;
      case ',':
        bytes += '\xDC';
        break;
      case '`':
        bytes += '\xDF';
        break;
      case '(':
        bytes += '\xDE';
        break;
      case ')':
        bytes += '\xDD';
        break;
      default:
        bytes += c;
    }
  }
  return bytes;
}

// The title art of a normal screen, the 18 lines WELCOME.ANS starts with,
// colour sequences included.
inline std::vector<std::string> TitleArt() {
  // Each letter's six rows: the face in full blocks (\xDB), the shadow in
  // double lines (\xBB \xBA \xC9 \xCD \xC8 \xBC) along the right side and
  // the underside of every stroke, and one column of shadow on the right.
  using Glyph = std::array<const char*, 6>;
  static constexpr Glyph kQ = {
      " \xDB\xDB\xDB\xDB\xBB  ",          "\xDB\xDB\xC9\xCD\xDB\xDB\xBB ",
      "\xDB\xDB\xBA \xDB\xDB\xBA ",       "\xDB\xDB\xBA\xDB\xDB\xDB\xBA ",
      "\xC8\xDB\xDB\xDB\xDB\xDB\xDB\xBB", " \xC8\xCD\xCD\xCD\xCD\xCD\xBC",
  };
  static constexpr Glyph kU = {
      "\xDB\xDB\xBB  \xDB\xDB\xBB",       "\xDB\xDB\xBA  \xDB\xDB\xBA",
      "\xDB\xDB\xBA  \xDB\xDB\xBA",       "\xDB\xDB\xBA  \xDB\xDB\xBA",
      "\xC8\xDB\xDB\xDB\xDB\xDB\xC9\xBC", " \xC8\xCD\xCD\xCD\xCD\xBC ",
  };
  static constexpr Glyph kE = {
      "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xBB", "\xDB\xDB\xC9\xCD\xCD\xCD\xCD\xBC",
      "\xDB\xDB\xDB\xDB\xDB\xBB  ",       "\xDB\xDB\xC9\xCD\xCD\xBC  ",
      "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xBB", "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
  };
  static constexpr Glyph kN = {
      "\xDB\xDB\xDB\xBB \xDB\xDB\xBB",    "\xDB\xDB\xDB\xDB\xBB\xDB\xDB\xBA",
      "\xDB\xDB\xC9\xDB\xDB\xDB\xDB\xBA", "\xDB\xDB\xBA\xC8\xDB\xDB\xDB\xBA",
      "\xDB\xDB\xBA \xC8\xDB\xDB\xBA",    "\xC8\xCD\xBC  \xC8\xCD\xBC",
  };
  // A short foot: 5 columns.
  static constexpr Glyph kL = {
      "\xDB\xDB\xBB  ", "\xDB\xDB\xBA  ",       "\xDB\xDB\xBA  ",
      "\xDB\xDB\xBA  ", "\xDB\xDB\xDB\xDB\xBB", "\xC8\xCD\xCD\xCD\xBC",
  };
  static constexpr Glyph kO = {
      " \xDB\xDB\xDB\xDB\xDB\xDB\xBB ",
      "\xDB\xDB\xC9\xCD\xCD\xCD\xDB\xDB\xBB",
      "\xDB\xDB\xBA   \xDB\xDB\xBA",
      "\xDB\xDB\xBA   \xDB\xDB\xBA",
      "\xC8\xDB\xDB\xDB\xDB\xDB\xDB\xC9\xBC",
      " \xC8\xCD\xCD\xCD\xCD\xCD\xBC ",
  };
  static constexpr Glyph kR = {
      "\xDB\xDB\xDB\xDB\xDB\xDB\xBB ",    "\xDB\xDB\xC9\xCD\xCD\xDB\xDB\xBB",
      "\xDB\xDB\xDB\xDB\xDB\xDB\xC9\xBC", "\xDB\xDB\xC9\xCD\xCD\xDB\xDB\xBB",
      "\xDB\xDB\xBA  \xDB\xDB\xBA",       "\xC8\xCD\xBC  \xC8\xCD\xBC",
  };
  static constexpr Glyph kV = {
      "\xDB\xDB\xBB  \xDB\xDB\xBB", "\xDB\xDB\xBA  \xDB\xDB\xBA",
      "\xDB\xDB\xBA  \xDB\xDB\xBA", "\xC8\xDB\xDB\xBB\xDB\xDB\xC9\xBC",
      " \xC8\xDB\xDB\xDB\xC9\xBC ", "  \xC8\xCD\xCD\xBC  ",
  };
  static constexpr Glyph kA = {
      " \xDB\xDB\xDB\xDB\xDB\xBB ",       "\xDB\xDB\xC9\xCD\xCD\xDB\xDB\xBB",
      "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xBA", "\xDB\xDB\xC9\xCD\xCD\xDB\xDB\xBA",
      "\xDB\xDB\xBA  \xDB\xDB\xBA",       "\xC8\xCD\xBC  \xC8\xCD\xBC",
  };
  static constexpr Glyph kS = {
      " \xDB\xDB\xDB\xDB\xDB\xDB\xBB",    "\xDB\xDB\xC9\xCD\xCD\xCD\xCD\xBC",
      "\xC8\xDB\xDB\xDB\xDB\xDB\xBB ",    " \xC8\xCD\xCD\xCD\xDB\xDB\xBB",
      "\xDB\xDB\xDB\xDB\xDB\xDB\xC9\xBC", "\xC8\xCD\xCD\xCD\xCD\xCD\xBC ",
  };
  static constexpr Glyph kK = {
      "\xDB\xDB\xBB  \xDB\xDB\xBB",    "\xDB\xDB\xBA \xDB\xDB\xC9\xBC",
      "\xDB\xDB\xDB\xDB\xDB\xC9\xBC ", "\xDB\xDB\xC9\xCD\xDB\xDB\xBB ",
      "\xDB\xDB\xBA \xC8\xDB\xDB\xBB", "\xC8\xCD\xBC  \xC8\xCD\xBC",
  };
  static constexpr Glyph kD = {
      "\xDB\xDB\xDB\xDB\xDB\xDB\xBB ",    "\xDB\xDB\xC9\xCD\xCD\xDB\xDB\xBB",
      "\xDB\xDB\xBA  \xDB\xDB\xBA",       "\xDB\xDB\xBA  \xDB\xDB\xBA",
      "\xDB\xDB\xDB\xDB\xDB\xDB\xC9\xBC", "\xC8\xCD\xCD\xCD\xCD\xCD\xBC ",
  };
  static constexpr Glyph kM = {
      "\xDB\xDB\xDB\xBB   \xDB\xDB\xDB\xBB",
      "\xDB\xDB\xDB\xDB\xBB \xDB\xDB\xDB\xDB\xBA",
      "\xDB\xDB\xC9\xDB\xDB\xDB\xDB\xC9\xDB\xDB\xBA",
      "\xDB\xDB\xBA\xC8\xDB\xDB\xC9\xBC\xDB\xDB\xBA",
      "\xDB\xDB\xBA \xC8\xCD\xBC \xDB\xDB\xBA",
      "\xC8\xCD\xBC     \xC8\xCD\xBC",
  };
  static constexpr Glyph kB = {
      "\xDB\xDB\xDB\xDB\xDB\xDB\xBB ",    "\xDB\xDB\xC9\xCD\xCD\xDB\xDB\xBB",
      "\xDB\xDB\xDB\xDB\xDB\xDB\xC9\xBC", "\xDB\xDB\xC9\xCD\xCD\xDB\xDB\xBB",
      "\xDB\xDB\xDB\xDB\xDB\xDB\xC9\xBC", "\xC8\xCD\xCD\xCD\xCD\xCD\xBC ",
  };
  static constexpr Glyph kY = {
      "\xDB\xDB\xBB  \xDB\xDB\xBB", "\xC8\xDB\xDB\xBB\xDB\xDB\xC9\xBC",
      " \xC8\xDB\xDB\xDB\xC9\xBC ", "  \xDB\xDB\xC9\xBC  ",
      "  \xDB\xDB\xBA   ",          "  \xC8\xCD\xBC   ",
  };

  // A word centred on 80 columns: (80 - width + 1) / 2 spaces, then the
  // letters one column apart.
  auto word = [](std::size_t margin, const std::vector<Glyph>& letters,
                 const std::string& trailer) {
    std::vector<std::string> rows;
    for (std::size_t row = 0; row < 6; ++row) {
      std::string line(margin, ' ');
      for (std::size_t i = 0; i < letters.size(); ++i) {
        if (i > 0) line += ' ';
        line += letters[i][row];
      }
      rows.push_back(line + trailer);
    }
    return rows;
  };
  // QUENLOR: five letters of 8 columns, L of 5, O of 9 and six gaps, 60
  // in all.
  std::vector<std::string> art = word(10, {kQ, kU, kE, kN, kL, kO, kR}, "");
  art[0].insert(0, "\x1B[31m\x1B[1m");
  // VASK: 35 columns, and one space after each row.
  std::vector<std::string> vask = word(23, {kV, kA, kS, kK}, " ");
  vask[0].insert(0, "\x1B[37m");
  // DEMBREY: M is 11 columns, the others 8: 65 in all.
  std::vector<std::string> dembrey = word(8, {kD, kE, kM, kB, kR, kE, kY}, "");
  dembrey[0].insert(0, "\x1B[34m");
  art.insert(art.end(), vask.begin(), vask.end());
  art.insert(art.end(), dembrey.begin(), dembrey.end());
  return art;
}

// Each word of the title art by the figures of its table: the line it
// starts on, what comes before its first row, its art width (its glyphs and
// the blank columns between them), its margin, the length of its rows
// without the colour sequences, and what ends each row after the glyphs.
struct TitleWord {
  const char* name;
  std::size_t first_line;
  const char* colour;
  std::size_t width;
  std::size_t margin;
  std::size_t row_length;
  const char* trailer;
};

inline constexpr TitleWord kTitleWords[] = {
    {"QUENLOR", 0, "\x1B[31m\x1B[1m", 60, 10, 70, ""},
    {"VASK", 6, "\x1B[37m", 35, 23, 59, " "},
    {"DEMBREY", 12, "\x1B[34m", 65, 8, 73, ""},
};

// The counters of a date inside the term, worked out by hand.
struct Counters {
  std::string shown;  // today's date text
  int day, tax, left, radio, television;
  std::optional<int> anniversary;
};

// The counter lines, each with its colour sequence for WELCOME.ANS.
inline std::vector<std::string> CounterLines(const Counters& d, bool ansi) {
  auto colour = [&](const char* code) {
    return ansi ? std::string("\x1B[") + code + "m" : std::string();
  };
  auto n = [](int value) { return std::to_string(value); };
  const std::string indent(15, ' ');
  std::vector<std::string> lines = {
      colour("31") + indent + "It is " + d.shown + ".  Day " + n(d.day) +
          " of Quenlor Vask Dembrey.",
      colour("37") + indent + "Day " + n(d.tax) +
          " of Tax Retroactivity ( Dead, Elite, Rich )",
      colour("34") + indent + n(d.left) +
          " days left in the Vostrel Administration.",
      colour("31") + indent + "Day " + n(d.radio) + " of DXR radio.  Day " +
          n(d.television) + " of DXR television.",
  };
  if (d.anniversary) {
    lines.push_back(colour("37") + indent + "Day " + n(*d.anniversary) +
                    " of wedded bliss for " +
                    (*d.anniversary <= 28 ? "the new " : "") +
                    "Mr. & Mrs. Pendlake." + colour("0"));
  }
  return lines;
}

// WELCOME.ANS of a date inside the term: the title art, then the counters.
inline std::string NormalAnsi(const Counters& d) {
  return Lines(TitleArt()) + Lines(CounterLines(d, true));
}

// WELCOME.MSG of a date inside the term: the header, then the counters.
inline std::string NormalPlain(const Counters& d) {
  const std::string indent(15, ' ');
  std::vector<std::string> lines = {
      indent + "Quenlor Vask Dembrey for Renegade BBS Welcome Screen.",
      indent + kCopyright, std::string(87, ' ')};
  for (const std::string& line : CounterLines(d, false)) lines.push_back(line);
  return Lines(lines);
}

// The worked example: 06-04-1994.
inline Counters June4th1994() {
  return {"06-04-1994", 501, 520, 961, 2134, 660, 9};
}

// The notice screens, for the date text `shown`.

inline std::string DateWrong(const std::string& shown) {
  return Lines({"DOS Detected this date when QVD for Renegade ran: " + shown,
                "Please inform Sysop that the BBS date is wrong.",
                "This notice from Quenlor Vask Dembrey for Renegade by Harlo "
                "Penwik."});
}

// VOSTREL, a row of seven letter cells joined by one space.
inline std::string VostrelRow(int row) {
  static const char* const kCells[4][7] = {
      {"##   ##", ",#####,", ",#####,", "#######", "######,", ",######",
       "##     "},
      {"##   ##", "##   ##", "##,,,, ", "  (#)  ", "##   ##", "##,,,, ",
       "##     "},
      {"##, ,##", "##   ##", " ````##", "  (#)  ", "###### ", "##```` ",
       "##     "},
      {" `###` ", "`#####`", "`#####`", "  (#)  ", "##  `##", "`######",
       "#######"},
  };
  std::string picture;
  for (const char* cell : kCells[row]) {
    if (!picture.empty()) picture += ' ';
    picture += cell;
  }
  return Blocks(picture);
}

inline std::string TermEndedAnsi(const std::string& shown) {
  return Lines({
      std::string(55, ' '),
      VostrelRow(0),
      VostrelRow(1),
      VostrelRow(2),
      VostrelRow(3),
      std::string(55, ' '),
      Blocks(",#####, ######, (##) ,#####, (##) ,#####,"),
      Blocks("##      ##   ##  ##  ##,,,,   ##  ##,,,, "),
      Blocks("##      ######   ##   ````##  ##   ````##"),
      Blocks("`#####` ##  `## (##) `#####` (##) `#####`"),
      std::string(41, ' '),
      Blocks(",#####, ##   ## ,###### ######,      ,####,"),
      Blocks("##   ## ##   ## ##,,,,  ##   ##      ` ,,#`"),
      Blocks("##   ## ##, ,## ##````  ######         ``  "),
      Blocks("`#####`  `###`  `###### ##  `##        ##  "),
      std::string(43, ' '),
      "DOS Reported this date for Quenlor Vask Dembrey: " + shown,
      "Screen via Quenlor Vask Dembrey for Renegade by Harlo Penwik",
  });
}

inline std::string TermEndedPlain(const std::string& shown) {
  return Lines(
      {std::string(29, ' '), "*** Vostrel Crisis Over ? ***",
       std::string(29, ' '),
       "DOS Reported this date for Quenlor Vask Dembrey: " + shown,
       "Screen via Quenlor Vask Dembrey for Renegade by Harlo Penwik"});
}

// The platforms a build is for, as the help and version texts name them.
enum class HelpPlatform { kLinux, kWindows, kDos };

// What --help prints, in the platform's line ends.
inline std::string HelpText(HelpPlatform platform) {
  const bool posix = platform == HelpPlatform::kLinux;
  const std::string name =
      platform == HelpPlatform::kDos ? "QVD4REN" : "qvd4ren";
  std::vector<std::string> lines = {
      "Usage: " + name +
          (posix ? " [-h | --help | --version] [--date MM-DD-YYYY]"
                 : " [/? | -h | --help | --version] [/DATE | --date "
                   "MM-DD-YYYY]"),
      "",
      "Writes the two logon screens of a bulletin-board system for today's",
      "date into the current directory, replacing them: WELCOME.ANS (CP437",
      "with ANSI colours) and WELCOME.MSG (plain text). Run it once a day in",
      "the board's directory. It reads no configuration and ignores any",
      "other argument.",
      ""};
  if (posix) {
    lines.insert(
        lines.end(),
        {"  -h, --help         show this text; no file is written",
         "  --version          show the version; no file is written",
         "  --date MM-DD-YYYY  write the screens of that day, not today's; try",
         "                     it in an empty directory, not the board's"});
  } else {
    lines.insert(
        lines.end(),
        {"  /?, -h, --help     show this text; no file is written",
         "  --version          show the version; no file is written",
         "  /DATE MM-DD-YYYY   write the screens of that day, not today's; try",
         "  --date MM-DD-YYYY  it in an empty directory, not the board's"});
  }
  lines.insert(
      lines.end(),
      {"",
       "Exit status: 0 when the screens were written; 1 after a failure, which",
       "is reported on standard output; 2 when the date given is not a day in",
       "the form MM-DD-YYYY, which is said on standard error.", ""});
  switch (platform) {
    case HelpPlatform::kLinux:
      lines.emplace_back("The manual: man qvd4ren");
      break;
    case HelpPlatform::kWindows:
      lines.emplace_back("More in README.txt, which comes with qvd4ren.exe.");
      break;
    case HelpPlatform::kDos:
      lines.emplace_back("More in README.TXT, which comes with QVD4REN.COM.");
      break;
  }
  std::string text;
  for (const std::string& line : lines) text += line + (posix ? "\n" : "\r\n");
  return text;
}

// What --version prints: the name, the release and what the build is
// for, such as "Linux arm64" or "32-bit Windows".
inline std::string VersionText(HelpPlatform platform,
                               const std::string& version,
                               const std::string& built_for) {
  const std::string name =
      platform == HelpPlatform::kDos ? "QVD4REN" : "qvd4ren";
  return name + " " + version + " for " + built_for +
         (platform == HelpPlatform::kLinux ? "\n" : "\r\n");
}

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_EXPECTED_TEXT_H_
