#ifndef QVD4REN_TESTS_EXPECT_FAILURE_H_
#define QVD4REN_TESTS_EXPECT_FAILURE_H_

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/binary_run.h"
#include "tests/expected_text.h"

namespace qvd4ren::testing {

// A failed run: the banner, then one report of `message` with a location,
// and exit status 1.
inline void ExpectFailure(const RunResult& run, const std::string& message) {
  EXPECT_EQ(run.status, 1);
  const std::string& output = run.output;
  const std::string banner = ConsoleBanner();
  ASSERT_TRUE(output.starts_with(banner)) << output;
  const std::regex report(ReportPattern(message));
  EXPECT_TRUE(std::regex_match(output.substr(banner.size()), report))
      << output.substr(banner.size());
}

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_EXPECT_FAILURE_H_
