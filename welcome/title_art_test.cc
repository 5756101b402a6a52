// The title art checked against its lettering drawn out by hand, and
// against the rules of that lettering.
#include "welcome/title_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/fake/fake_env.h"
#include "tests/expected_text.h"
#include "tests/title_table.h"

namespace qvd4ren {
namespace {

constexpr char kFace = '\xDB';

// The art the product writes, as the lines of a file.
std::string Art() {
  FakeEnv env;
  LineWriter writer(env);
  writer.OpenOutput("art", 1);
  WriteTitleArt(writer);
  writer.CloseChannel(1);
  EXPECT_EQ(env.console, "");
  return env.files["/board/ART"];
}

// The rows of a word, colour taken off.
std::vector<std::string> Rows(const std::vector<std::string>& lines,
                              const testing::TitleWord& word) {
  std::vector<std::string> rows(
      lines.begin() + static_cast<long>(word.first_line),
      lines.begin() + static_cast<long>(word.first_line) + 6);
  EXPECT_TRUE(rows[0].starts_with(word.colour)) << word.name;
  rows[0].erase(0, std::string(word.colour).size());
  return rows;
}

TEST(TitleArt, IsTheLetteringDrawnByHand) {
  EXPECT_EQ(Art(), testing::Lines(testing::TitleArt()));
}

TEST(TitleArt, HasTheWidthsMarginsAndRowLengthsOfItsTable) {
  EXPECT_TRUE(testing::HasTheTitleTable(Art()));
  EXPECT_TRUE(testing::HasTheTitleTable(testing::Lines(testing::TitleArt())));
}

// The rules of the lettering, held against the art drawn by hand.

TEST(TitleLettering, IsEighteenLinesWithColourOnlyOnTheFirstRowOfEachWord) {
  const std::vector<std::string> lines = testing::TitleArt();
  ASSERT_EQ(lines.size(), 18U);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool first_row = i == 0 || i == 6 || i == 12;
    EXPECT_EQ(lines[i].find('\x1B') != std::string::npos, first_row) << i;
  }
  for (const testing::TitleWord& word : testing::kTitleWords) {
    EXPECT_TRUE(lines[word.first_line].starts_with(word.colour)) << word.name;
  }
  EXPECT_TRUE(lines[0].starts_with("\x1B[31m\x1B[1m "));
  // Two sequences on the first line, one on the others.
  EXPECT_EQ(lines[0].rfind('\x1B'), 5U);
  EXPECT_EQ(lines[6].rfind('\x1B'), 0U);
  EXPECT_EQ(lines[12].rfind('\x1B'), 0U);
}

// Centred on 80 columns: the margin is half of what the glyphs leave, a
// half column rounded up.
TEST(TitleLettering, EachWordIsCentredInRowsOfOneLength) {
  const std::vector<std::string> lines = testing::TitleArt();
  ASSERT_EQ(lines.size(), 18U);
  for (const testing::TitleWord& word : testing::kTitleWords) {
    const std::vector<std::string> rows = Rows(lines, word);
    const std::string trailer = word.trailer;
    std::size_t leftmost = std::string::npos;
    std::size_t rightmost = 0;
    for (const std::string& row : rows) {
      EXPECT_EQ(row.size(), rows[0].size()) << word.name;
      EXPECT_TRUE(row.ends_with(trailer)) << word.name;
      const std::string glyphs = row.substr(0, row.size() - trailer.size());
      leftmost = std::min(leftmost, glyphs.find_first_not_of(' '));
      rightmost = std::max(rightmost, glyphs.find_last_not_of(' '));
    }
    const std::size_t width = rightmost + 1 - leftmost;
    EXPECT_EQ(leftmost, (80 - width + 1) / 2) << word.name;
    EXPECT_EQ(rows[0].size(), leftmost + width + trailer.size()) << word.name;
  }
}

TEST(TitleLettering, ShadowFollowsFromTheFaceAndTheLastRowHasNoFace) {
  const std::vector<std::string> lines = testing::TitleArt();
  ASSERT_EQ(lines.size(), 18U);
  for (const testing::TitleWord& word : testing::kTitleWords) {
    const std::vector<std::string> rows = Rows(lines, word);
    auto face = [&](std::size_t row, std::size_t column) {
      return row < rows.size() && column < rows[row].size() &&
             rows[row][column] == kFace;
    };
    EXPECT_EQ(rows[5].find(kFace), std::string::npos) << word.name;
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
        EXPECT_FALSE(left && above && !above_left)
            << word.name << " row " << r + 1 << " column " << c;
        EXPECT_EQ(rows[r][c], expected)
            << word.name << " row " << r + 1 << " column " << c;
      }
    }
  }
}

// Vertical and diagonal strokes are two blocks wide, bars longer: no run
// of blocks in a row is narrower than two.
TEST(TitleLettering, NoStrokeIsNarrowerThanTwoBlocks) {
  const std::vector<std::string> lines = testing::TitleArt();
  ASSERT_EQ(lines.size(), 18U);
  for (const testing::TitleWord& word : testing::kTitleWords) {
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
        EXPECT_GE(end - c, 2U)
            << word.name << " row " << r + 1 << " column " << c;
        c = end;
      }
    }
  }
}

}  // namespace
}  // namespace qvd4ren
