#include "runtime/dos/command_tail.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qvd4ren::dos {
namespace {

// The words SplitCommandTail finds in `tail`, with space for the longest.
std::vector<std::string> WordsOf(std::string_view tail) {
  std::array<char, kLongestTail + 1> text{};
  std::array<char*, (kLongestTail + 1) / 2 + 1> words{};
  const int count = SplitCommandTail(tail, text.data(), words.data());
  std::vector<std::string> found;
  found.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    found.emplace_back(words[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(words[static_cast<std::size_t>(count)], nullptr);
  return found;
}

TEST(CommandTail, WordsArePartedByBlanksAndTabs) {
  using Words = std::vector<std::string>;
  // As DOS leaves it: the blank after the program's name, and no CR.
  EXPECT_EQ(WordsOf(""), Words{});
  EXPECT_EQ(WordsOf(" /?"), Words{"/?"});
  EXPECT_EQ(WordsOf("\t/?"), Words{"/?"});
  EXPECT_EQ(WordsOf(" --version\t/?"), (Words{"--version", "/?"}));
  EXPECT_EQ(WordsOf("  3  \t -x \t"), (Words{"3", "-x"}));
  // A CR, where a program put one into the count, ends a word too.
  EXPECT_EQ(WordsOf(" /?\r"), Words{"/?"});
  // Other marks are part of a word: a board's event passes them on.
  EXPECT_EQ(WordsOf(" /?,x;y=z"), Words{"/?,x;y=z"});
}

TEST(CommandTail, TheLongestTailHoldsAsManyWordsAsFit) {
  std::string tail;
  while (tail.size() + 2 <= kLongestTail) tail += " x";
  tail += ' ';
  ASSERT_EQ(tail.size(), kLongestTail);
  EXPECT_EQ(WordsOf(tail).size(), kLongestTail / 2);
  const std::string one_word(kLongestTail, 'w');
  EXPECT_EQ(WordsOf(one_word), std::vector<std::string>{one_word});
  std::string words_only;
  while (words_only.size() + 2 <= kLongestTail) words_only += "x ";
  words_only += 'x';
  ASSERT_EQ(words_only.size(), kLongestTail);
  EXPECT_EQ(WordsOf(words_only).size(), (kLongestTail + 1) / 2);
}

}  // namespace
}  // namespace qvd4ren::dos
