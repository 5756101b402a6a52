#include "welcome/title_art.h"

#include <array>
#include <cstddef>
#include <string>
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
    {'L', {"##.....", "##.....", "##.....", "##.....", "#######"}},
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

bool IsFace(const Letter& letter, std::size_t row, std::size_t column) {
  return row < kFaceRows && column < letter.face[row].size() &&
         letter.face[row][column] == '#';
}

// The shadow traces a double line along the right side and the underside
// of every stroke, from which of three neighbours are face.
char ShadowAt(const Letter& letter, std::size_t row, std::size_t column) {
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

using WordArt = std::array<std::string, kArtRows>;

// The rows of a word, centred on the screen, its letters one column apart.
WordArt Art(std::string_view word, std::string_view trailer = "") {
  WordArt rows;
  for (char name : word) {
    const Letter& letter = Find(name);
    const std::size_t width = letter.face[0].size() + 1;  // and the shadow
    for (std::size_t row = 0; row < kArtRows; ++row) {
      if (!rows[row].empty()) rows[row] += ' ';
      for (std::size_t column = 0; column < width; ++column) {
        rows[row] +=
            IsFace(letter, row, column) ? kFace : ShadowAt(letter, row, column);
      }
    }
  }
  const std::size_t width = rows[0].size();
  const std::string margin((kScreenWidth - width + 1) / 2, ' ');
  for (std::string& row : rows) {
    row.insert(0, margin);
    row += trailer;
  }
  return rows;
}

template <typename... Colour>
void WriteWord(LineWriter& out, const WordArt& rows, const Colour&... colour) {
  WriteLine(out, kAnsiFile, colour..., rows[0]);
  for (std::size_t row = 1; row < kArtRows; ++row) {
    WriteLine(out, kAnsiFile, rows[row]);
  }
}

}  // namespace

void WriteTitleArt(LineWriter& out) {
  // Bold stays on to the end of the screen: every colour after it is bright.
  WriteWord(out, Art("QUENLOR"), kEscape, "[31m", kEscape, "[1m");
  WriteWord(out, Art("VASK", " "), kEscape, "[37m");
  WriteWord(out, Art("DEMBREY"), kEscape, "[34m");
}

}  // namespace qvd4ren
