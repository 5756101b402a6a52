#ifndef QVD4REN_TESTS_CASE_NAME_H_
#define QVD4REN_TESTS_CASE_NAME_H_

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace qvd4ren::testing {

// The name of a parameterised case, from the words its PrintTo gives: the
// letters and digits, each run of anything else one '_', quotes left out.
// Short and plain, so that CTest lists each case under the name GoogleTest
// gives it, which GoogleTest makes sure is the case's own: a case named by
// its printed value instead is cut at some 250 characters, and two cases
// could meet in one name.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name;
    bool gap = false;
    for (const char c : ::testing::PrintToString(info.param)) {
      if (c == '"' || c == '\'') continue;
      if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
        gap = true;
        continue;
      }
      if (gap) name += '_';
      gap = false;
      name += c;
    }
    return gap ? name + '_' : name;
  }
};

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_CASE_NAME_H_
