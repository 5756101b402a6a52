// The title art the tests expect, drawn by hand in expected_text.h, held
// once to the figures of its table and to the rules of its lettering: the
// end-to-end tests compare every platform's screens with it byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/expected_text.h"
#include "tests/title_table.h"

namespace qvd4ren::testing {
namespace {

constexpr char kFace = '\xDB';

// The rows of a word, colour taken off.
std::vector<std::string> Rows(const std::vector<std::string>& lines,
                              const TitleWord& word) {
  std::vector<std::string> rows(
      lines.begin() + static_cast<long>(word.first_line),
      lines.begin() + static_cast<long>(word.first_line) + 6);
  rows[0].erase(0, std::string(word.colour).size());
  return rows;
}

// Colour sequences on the first row of each word only: two on the first
// line, one on the others.
::testing::AssertionResult ColourOnlyOnTheFirstRows(
    const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool first_row = i == 0 || i == 6 || i == 12;
    if ((lines[i].find('\x1B') != std::string::npos) != first_row) {
      return ::testing::AssertionFailure() << "line " << i + 1;
    }
  }
  if (!lines[0].starts_with("\x1B[31m\x1B[1m ") ||
      lines[0].rfind('\x1B') != 5U || lines[6].rfind('\x1B') != 0U ||
      lines[12].rfind('\x1B') != 0U) {
    return ::testing::AssertionFailure() << "not the sequences of the table";
  }
  return ::testing::AssertionSuccess();
}

// Centred on 80 columns: the margin is half of what the glyphs leave, a
// half column rounded up, and the rows of a word are of one length.
::testing::AssertionResult EachWordIsCentred(
    const std::vector<std::string>& lines, const TitleWord& word) {
  const std::vector<std::string> rows = Rows(lines, word);
  const std::string trailer = word.trailer;
  std::size_t leftmost = std::string::npos;
  std::size_t rightmost = 0;
  for (const std::string& row : rows) {
    if (row.size() != rows[0].size() || !row.ends_with(trailer)) {
      return ::testing::AssertionFailure() << word.name << ": uneven rows";
    }
    const std::string glyphs = row.substr(0, row.size() - trailer.size());
    leftmost = std::min(leftmost, glyphs.find_first_not_of(' '));
    rightmost = std::max(rightmost, glyphs.find_last_not_of(' '));
  }
  const std::size_t width = rightmost + 1 - leftmost;
  if (leftmost != (80 - width + 1) / 2 ||
      rows[0].size() != leftmost + width + trailer.size()) {
    return ::testing::AssertionFailure()
           << word.name << ": a margin of " << leftmost << " for a width of "
           << width;
  }
  return ::testing::AssertionSuccess();
}

// The shadow follows from the face by the table of the three neighbours,
// and the last row has no face.
::testing::AssertionResult TheShadowFollowsFromTheFace(
    const std::vector<std::string>& lines, const TitleWord& word) {
  const std::vector<std::string> rows = Rows(lines, word);
  auto face = [&](std::size_t row, std::size_t column) {
    return row < rows.size() && column < rows[row].size() &&
           rows[row][column] == kFace;
  };
  if (rows[5].find(kFace) != std::string::npos) {
    return ::testing::AssertionFailure() << word.name << ": face in row 6";
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (face(r, c)) continue;
      const bool left = c > 0 && face(r, c - 1);
      const bool above = r > 0 && face(r - 1, c);
      const bool above_left = r > 0 && c > 0 && face(r - 1, c - 1);
      char expected = ' ';
      if (left && !above && !above_left) expected = '\xBB';
      if (left && !above && above_left) expected = '\xBA';
      if (left && above && above_left) expected = '\xC9';
      if (!left && above && above_left) expected = '\xCD';
      if (!left && above && !above_left) expected = '\xC8';
      if (!left && !above && above_left) expected = '\xBC';
      if ((left && above && !above_left) || rows[r][c] != expected) {
        return ::testing::AssertionFailure()
               << word.name << " row " << r + 1 << " column " << c;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Vertical and diagonal strokes are two blocks wide, bars longer: no run
// of blocks in a row is narrower than two.
::testing::AssertionResult NoStrokeIsNarrowerThanTwoBlocks(
    const std::vector<std::string>& lines, const TitleWord& word) {
  const std::vector<std::string> rows = Rows(lines, word);
  for (std::size_t r = 0; r < 5; ++r) {
    const std::string& row = rows[r];
    for (std::size_t c = 0; c < row.size();) {
      if (row[c] != kFace) {
        ++c;
        continue;
      }
      const std::size_t end =
          std::min(row.find_first_not_of(kFace, c), row.size());
      if (end - c < 2) {
        return ::testing::AssertionFailure()
               << word.name << " row " << r + 1 << " column " << c;
      }
      c = end;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ExpectedText, TheTitleArtKeepsItsTableAndTheRulesOfItsLettering) {
  const std::vector<std::string> lines = TitleArt();
  ASSERT_EQ(lines.size(), 18U);
  EXPECT_TRUE(HasTheTitleTable(Lines(lines)));
  EXPECT_TRUE(ColourOnlyOnTheFirstRows(lines));
  for (const TitleWord& word : kTitleWords) {
    EXPECT_TRUE(EachWordIsCentred(lines, word));
    EXPECT_TRUE(TheShadowFollowsFromTheFace(lines, word));
    EXPECT_TRUE(NoStrokeIsNarrowerThanTwoBlocks(lines, word));
  }
}

}  // namespace
}  // namespace qvd4ren::testing
