#ifndef QVD4REN_TESTS_EXPECTED_TEXT_H_
#define QVD4REN_TESTS_EXPECTED_TEXT_H_

// What the screens must hold, written out here independently of the code
// that writes them.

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

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_EXPECTED_TEXT_H_
