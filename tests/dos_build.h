#ifndef QVD4REN_TESTS_DOS_BUILD_H_
#define QVD4REN_TESTS_DOS_BUILD_H_

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace qvd4ren::testing {

// The tree of the DOS build whose programs the DOS tests run, from
// QVD4REN_DOS_BUILD.
inline const std::string& DosBuild() {
  static const std::string build = [] {
    const char* dir = std::getenv("QVD4REN_DOS_BUILD");
    return std::string(dir == nullptr ? "" : dir);
  }();
  return build;
}

// A name in capitals, as DOS keeps it.
inline std::string Upper(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

// Skips the test, from its SetUp, where there is no DOS build to test.
inline void SkipWithoutDosBuild() {
  if (DosBuild().empty() ||
      !std::filesystem::exists(DosBuild() + "/QVD4REN.COM")) {
    GTEST_SKIP() << "no DOS build: QVD4REN_DOS_BUILD names no directory with "
                    "QVD4REN.COM";
  }
}

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_DOS_BUILD_H_
