/*
 * Cuts the start of an ANSI screen into lines and measures the title art in them against the
 * figures in kTitleWords. The split comes first, and its line count is checked before a row is
 * indexed. Each word's six rows then pass through colour, length and trailer checks while their
 * outermost glyph columns are gathered. The first mismatch ends the check with a message that
 * names the word.
 */
#ifndef QVD4REN_TESTS_TITLE_TABLE_H_
#define QVD4REN_TESTS_TITLE_TABLE_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/expected_text.h"

namespace qvd4ren::testing {

// The first `count` lines of `text`, each without its CR LF.
inline std::vector<std::string> FirstLines(const std::string& text,
                                           std::size_t count) {
  std::vector<std::string> lines;
  // A last piece with no CR LF after it is dropped, so the result can be shorter than `count`; the
  // caller has to check the size.
  for (std::size_t at = 0; lines.size() < count;) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The title art that `ansi` (a WELCOME.ANS) starts with, held to the
// figures of each word's table: the margin before its glyphs, their width
// and the length of its rows.
inline ::testing::AssertionResult HasTheTitleTable(const std::string& ansi) {
  const std::vector<std::string> lines = FirstLines(ansi, 18);
  if (lines.size() != 18) {
    return ::testing::AssertionFailure() << "fewer than 18 lines";
  }
  for (const TitleWord& word : kTitleWords) {
    std::size_t leftmost = std::string::npos;
    std::size_t rightmost = 0;
    for (std::size_t row = 0; row < 6; ++row) {
      // Six rows from `first_line`, counted from zero, must fit in the 18 lines, so `first_line`
      // may be at most 12.
      std::string line = lines[word.first_line + row];
      if (row == 0) {
        if (!line.starts_with(word.colour)) {
          return ::testing::AssertionFailure()
                 << word.name << ": not its colour first";
        }
        // The colour stands on the word's first row alone and takes no column, so it goes before
        // measuring. `row_length` therefore leaves out the colour but still counts the trailer.
        line.erase(0, std::string(word.colour).size());
      }
      if (line.size() != word.row_length) {
        return ::testing::AssertionFailure()
               << word.name << " row " << row + 1 << ": " << line.size()
               << " characters, not " << word.row_length;
      }
      if (!line.ends_with(word.trailer)) {
        return ::testing::AssertionFailure()
               << word.name << " row " << row + 1 << ": another end";
      }
      line.erase(line.size() - std::string(word.trailer).size());
      // A blank row is legal and leaves both bounds alone.
      if (const std::size_t first = line.find_first_not_of(' ');
          first != std::string::npos) {
        leftmost = std::min(leftmost, first);
        rightmost = std::max(rightmost, line.find_last_not_of(' '));
      }
    }
    // If all six rows were blank, `leftmost` would still be npos and fail here, before the width
    // is worked out from it.
    if (leftmost != word.margin) {
      return ::testing::AssertionFailure()
             << word.name << ": a margin of " << leftmost << ", not "
             << word.margin;
    }
    // Both bounds are inclusive: glyphs from column 5 to column 40 are 36 wide.
    if (rightmost + 1 - leftmost != word.width) {
      return ::testing::AssertionFailure()
             << word.name << ": " << rightmost + 1 - leftmost
             << " columns wide, not " << word.width;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_TITLE_TABLE_H_
