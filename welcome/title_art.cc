#include "welcome/title_art.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "output/line.h"
#include "welcome/screens.h"

namespace qvd4ren {

namespace {

constexpr std::size_t kFaceRows = 5;
constexpr std::size_t kArtRows = kFaceRows + 1;  // the last holds shadow only
constexpr std::size_t kScreenWidth = 80;

// The faces of the letters, '#' for a full block. Everything else in the
// art is shadow, drawn from the faces by ShadowAt.
struct Letter {
  char name;
  std::array<std::string_view, kFaceRows> face;
};

constexpr std::array<Letter, 15> kLetters = {{
    {'A', {".#####.", "##...##", "#######", "##...##", "##...##"}},
    {'B', {"######.", "##...##", "######.", "##...##", "######."}},
    {'D', {"######.", "##...##", "##...##", "##...##", "######."}},
    {'E', {"#######", "##.....", "#####..", "##.....", "#######"}},
    {'K', {"##...##", "##..##.", "#####..", "##..##.", "##...##"}},
    // A short foot, so that QUENLOR is 60 columns wide, 10 from each edge.
    {'L', {"##..", "##..", "##..", "##..", "####"}},
    {'M',
     {"###....###", "####..####", "##.####.##", "##..##..##", "##......##"}},
    {'N', {"###..##", "####.##", "##.####", "##..###", "##...##"}},
    {'O', {".######.", "##....##", "##....##", "##....##", ".######."}},
    {'Q', {".####..", "##..##.", "##..##.", "##.###.", ".######"}},
    {'R', {"######.", "##...##", "######.", "##...##", "##...##"}},
    {'S', {".######", "##.....", ".#####.", ".....##", "######."}},
    {'U', {"##...##", "##...##", "##...##", "##...##", ".#####."}},
    {'V', {"##...##", "##...##", "##...##", ".##.##.", "..###.."}},
    {'Y', {"##...##", ".##.##.", "..###..", "..##...", "..##..."}},
}};

constexpr const Letter& Find(char name) {
  for (const Letter& letter : kLetters) {
    if (letter.name == name) return letter;
  }
  return kLetters[0];  // unreachable for the words below
}

// CP437 block and double-line box characters.
constexpr char kFace = '\xDB';

constexpr bool IsFace(const Letter& letter, std::size_t row,
                      std::size_t column) {
  return row < kFaceRows && column < letter.face[row].size() &&
         letter.face[row][column] == '#';
}

// The shadow traces a double line along the right side and the underside
// of every stroke, from which of three neighbours are face.
constexpr char ShadowAt(const Letter& letter, std::size_t row,
                        std::size_t column) {
  const bool left = column > 0 && IsFace(letter, row, column - 1);
  const bool above = row > 0 && IsFace(letter, row - 1, column);
  const bool above_left =
      row > 0 && column > 0 && IsFace(letter, row - 1, column - 1);
  if (left && above) return '\xC9';        // top-left corner
  if (left && above_left) return '\xBA';   // vertical
  if (left) return '\xBB';                 // top-right corner
  if (above && above_left) return '\xCD';  // horizontal
  if (above) return '\xC8';                // bottom-left corner
  if (above_left) return '\xBC';           // bottom-right corner
  return ' ';
}

// The rows of a word, all of one length.
struct WordArt {
  std::array<std::array<char, kScreenWidth>, kArtRows> rows{};
  std::size_t length = 0;

  [[nodiscard]] constexpr std::string_view Row(std::size_t row) const {
    return {rows[row].data(), length};
  }
};

// The rows of a word, centred on the screen, its letters one column apart.
// Worked out while compiling: a run only writes them.
constexpr WordArt Art(std::string_view word, std::string_view trailer = "") {
  std::size_t width = 0;
  for (char name : word) {
    width += (width > 0 ? 1 : 0) + Find(name).face[0].size() + 1;
  }
  const std::size_t margin = (kScreenWidth - width + 1) / 2;
  WordArt art;
  art.length = margin + width + trailer.size();
  for (std::size_t row = 0; row < kArtRows; ++row) {
    std::size_t at = 0;
    auto put = [&](char c) { art.rows[row].at(at++) = c; };
    for (std::size_t i = 0; i < margin; ++i) put(' ');
    for (std::size_t i = 0; i < word.size(); ++i) {
      const Letter& letter = Find(word[i]);
      if (i > 0) put(' ');
      for (std::size_t column = 0; column <= letter.face[0].size(); ++column) {
        put(IsFace(letter, row, column) ? kFace
                                        : ShadowAt(letter, row, column));
      }
    }
    for (char c : trailer) put(c);
  }
  return art;
}

constexpr WordArt kQuenlor = Art("QUENLOR");
constexpr WordArt kVask = Art("VASK", " ");
constexpr WordArt kDembrey = Art("DEMBREY");

template <typename... Colour>
void WriteWord(LineWriter& out, const WordArt& art, const Colour&... colour) {
  WriteLine(out, kAnsiFile, colour..., art.Row(0));
  for (std::size_t row = 1; row < kArtRows; ++row) {
    WriteLine(out, kAnsiFile, art.Row(row));
  }
}

}  // namespace

void WriteTitleArt(LineWriter& out) {
  // Bold stays on to the end of the screen: every colour after it is bright.
  WriteWord(out, kQuenlor, kEscape, "[31m", kEscape, "[1m");
  WriteWord(out, kVask, kEscape, "[37m");
  WriteWord(out, kDembrey, kEscape, "[34m");
}

}  // namespace qvd4ren
