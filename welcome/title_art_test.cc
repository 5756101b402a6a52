// The title art checked against its lettering drawn out by hand, and
// against the rules of that lettering.
#include "welcome/title_art.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/fake/fake_env.h"
#include "tests/expected_text.h"

namespace qvd4ren {
namespace {

constexpr char kFace = '\xDB';

std::vector<std::string> ArtLines() {
  FakeEnv env;
  LineWriter writer(env);
  writer.OpenOutput("art", 1);
  WriteTitleArt(writer);
  writer.CloseChannel(1);
  EXPECT_EQ(env.console, "");
  const std::string art = env.files["/board/ART"];
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < art.size();) {
    const std::size_t end = art.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the art ends without a line end";
      break;
    }
    lines.push_back(art.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

struct Word {
  const char* name;
  std::size_t first_line;
  const char* colour;  // in front of the first row
  std::size_t width;   // of the letters and the columns between them
  const char* trailer;
};

// QUENLOR: six letters of 8 columns, O of 9, and six blank columns.
constexpr Word kWords[] = {
    {"QUENLOR", 0, "\x1B[31m\x1B[1m", 63, ""},
    {"VASK", 6, "\x1B[37m", 35, " "},
    {"DEMBREY", 12, "\x1B[34m", 65, ""},
};

// The six rows of a word, colour taken off.
std::vector<std::string> Rows(const std::vector<std::string>& lines,
                              const Word& word) {
  std::vector<std::string> rows(
      lines.begin() + static_cast<long>(word.first_line),
      lines.begin() + static_cast<long>(word.first_line) + 6);
  EXPECT_TRUE(rows[0].starts_with(word.colour)) << word.name;
  rows[0].erase(0, std::string(word.colour).size());
  return rows;
}

TEST(TitleArt, IsTheLetteringRowByRow) {
  const std::vector<std::string> lines = ArtLines();
  const std::vector<std::string> expected = testing::TitleArt();
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  }
}

TEST(TitleArt, IsEighteenLinesWithColourOnlyOnTheFirstRowOfEachWord) {
  const std::vector<std::string> lines = ArtLines();
  ASSERT_EQ(lines.size(), 18U);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool first_row = i == 0 || i == 6 || i == 12;
    EXPECT_EQ(lines[i].find('\x1B') != std::string::npos, first_row) << i;
  }
  for (const Word& word : kWords) {
    EXPECT_TRUE(lines[word.first_line].starts_with(word.colour)) << word.name;
  }
  // Two sequences on the first line, one on the others.
  EXPECT_EQ(lines[0].rfind('\x1B'), 5U);
  EXPECT_EQ(lines[6].rfind('\x1B'), 0U);
  EXPECT_EQ(lines[12].rfind('\x1B'), 0U);
}

TEST(TitleArt, EachWordIsCentredInRowsOfOneLength) {
  const std::vector<std::string> lines = ArtLines();
  ASSERT_EQ(lines.size(), 18U);
  for (const Word& word : kWords) {
    const std::vector<std::string> rows = Rows(lines, word);
    const std::size_t margin = (80 - word.width + 1) / 2;
    std::size_t leftmost = std::string::npos;
    std::size_t rightmost = 0;
    for (const std::string& row : rows) {
      EXPECT_EQ(row.size(),
                margin + word.width + std::string(word.trailer).size())
          << word.name;
      EXPECT_TRUE(row.ends_with(word.trailer));
      leftmost = std::min(leftmost, row.find_first_not_of(' '));
      rightmost = std::max(rightmost, row.find_last_not_of(' '));
    }
    EXPECT_EQ(leftmost, margin) << word.name;
    EXPECT_EQ(rightmost + 1 - leftmost, word.width) << word.name;
  }
}

TEST(TitleArt, ShadowFollowsFromTheFaceAndTheLastRowHasNoFace) {
  const std::vector<std::string> lines = ArtLines();
  ASSERT_EQ(lines.size(), 18U);
  for (const Word& word : kWords) {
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

}  // namespace
}  // namespace qvd4ren
