/*
 * Checks FitOf against a table of DOS versions, with rows on both sides of each boundary where its
 * answer changes.
 */
#include "runtime/dos/dos_version.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qvd4ren::dos {
namespace {

// A version as function 30h gives it: the major in AL, the minor in AH.
constexpr std::uint16_t Version(int major, int minor) {
  // 2.10 becomes 0x0A02: minor 10 in the high byte, major 2 in the low one.
  return static_cast<std::uint16_t>(minor << 8 | major);
}

TEST(DosVersion, TwoTenAndLaterRunTheProgram) {
  const struct {
    int major;
    // A whole number, not a decimal fraction: {2, 1} is older than {2, 10}, and too old.
    int minor;
    DosVersionFit fit;
  } rows[] = {
      {1, 0, DosVersionFit::kDos1},      {1, 25, DosVersionFit::kDos1},
      {2, 0, DosVersionFit::kTooOld},    {2, 1, DosVersionFit::kTooOld},
      {2, 5, DosVersionFit::kTooOld},    {2, 10, DosVersionFit::kRunsOnIt},
      {2, 11, DosVersionFit::kRunsOnIt}, {3, 0, DosVersionFit::kRunsOnIt},
      {3, 30, DosVersionFit::kRunsOnIt}, {5, 0, DosVersionFit::kRunsOnIt},
      {7, 10, DosVersionFit::kRunsOnIt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(FitOf(Version(row.major, row.minor)), row.fit)
        << "DOS " << row.major << "." << row.minor;
  }
}

}  // namespace
}  // namespace qvd4ren::dos
