#ifndef QVD4REN_TESTS_EXPECT_FAILURE_H_
#define QVD4REN_TESTS_EXPECT_FAILURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "tests/binary_run.h"
#include "tests/expected_text.h"

namespace qvd4ren::testing {

// A call in the tool whose failure a report names: its source file, from
// the top of the tree; the number the report gives that file, the FNV-1a
// hash of its base name with the hash's two halves folded into one,
// worked out here by hand; and the text of the call, which stands on one
// line of the file only. The report gives that line as the second number.
struct CallSite {
  const char* file;
  std::uint16_t unit;
  const char* call;
};

inline constexpr CallSite kReadClock{"welcome/welcome_run.cc", 0x7CE2,
                                     "DateToday(out)"};
inline constexpr CallSite kTodaysDayNumber{"welcome/welcome_run.cc", 0x7CE2,
                                           "Date2Julian(today, out)"};
inline constexpr CallSite kOpenAnsi{"welcome/welcome_run.cc", 0x7CE2,
                                    "out.OpenOutput(\"welcome.ans\""};
inline constexpr CallSite kOpenPlain{"welcome/welcome_run.cc", 0x7CE2,
                                     "out.OpenOutput(\"welcome.msg\""};
inline constexpr CallSite kCloseAnsi{"welcome/welcome_run.cc", 0x7CE2,
                                     "out.CloseChannel(kAnsiFile);"};
inline constexpr CallSite kClosePlain{"welcome/welcome_run.cc", 0x7CE2,
                                      "out.CloseChannel(kPlainFile);"};
// Rows 2 to 6 of each word of the title art, where WELCOME.ANS of a normal
// screen fills its first two buffers of 512 bytes.
inline constexpr CallSite kTitleRow{"welcome/title_art.cc", 0x0FBD,
                                    "WriteLine(out, kAnsiFile, art.Row(row));"};
// The date-wrong notice, each file closed once it is written.
inline constexpr CallSite kCloseNotice{"welcome/notice_screens.cc", 0x5060,
                                       "out.CloseChannel(channel);"};

// The open of WELCOME.ANS or of WELCOME.MSG.
inline const CallSite& OpenOf(const std::string& name) {
  return name == "WELCOME.MSG" ? kOpenPlain : kOpenAnsi;
}

// The address a report gives for a failure at `site`, such as 7CE2:001B.
inline std::string AddressOf(const CallSite& site) {
  std::ifstream source(std::string(QVD4REN_SOURCE_DIR) + "/" + site.file);
  unsigned line = 0;
  unsigned found = 0;
  int times = 0;
  for (std::string text; std::getline(source, text);) {
    ++line;
    if (text.find(site.call) != std::string::npos) {
      found = line;
      ++times;
    }
  }
  if (times != 1) {
    ADD_FAILURE() << site.file << " has " << times << " lines with "
                  << site.call;
  }
  auto hex4 = [](unsigned value) {
    std::string digits;
    for (unsigned shift = 16; shift > 0;) {
      shift -= 4;
      digits += "0123456789ABCDEF"[(value >> shift) & 0xFU];
    }
    return digits;
  };
  return hex4(site.unit) + ":" + hex4(found);
}

// The report of `message` for a failure at `site`.
inline std::string Report(const std::string& message, const CallSite& site) {
  return "\r\n" + message + " in module QVD4REN  at address " +
         AddressOf(site) + "\r\n";
}

// A failed run: the banner, then the one report of `message` at `site`,
// and exit status 1.
inline void ExpectFailure(const RunResult& run, const std::string& message,
                          const CallSite& site) {
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, ConsoleBanner() + Report(message, site));
}

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_EXPECT_FAILURE_H_
