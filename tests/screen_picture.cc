#include "tests/screen_picture.h"

#include <cstddef>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace qvd4ren::testing {

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
// The rows of a cell the cursor of a colour text mode takes.
constexpr int kCursorTop = 13;

// The lit pixels of a picture, row by row.
struct Pixels {
  std::vector<bool> lit;
  // The shape of a cell: a '#' for each lit pixel, a '.' for each other.
  [[nodiscard]] std::string Cell(int row, int column) const {
    std::string shape;
    for (int y = 0; y < kCellHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        const int index = (row * kCellHeight + y) * kColumns * kCellWidth +
                          column * kCellWidth + x;
        shape += lit[static_cast<std::size_t>(index)] ? '#' : '.';
      }
    }
    return shape;
  }
};

// The pixels of a picture of a text screen of 80 x 25; none for a picture
// of another size, such as one taken before the BIOS set the text mode.
std::optional<Pixels> Decode(const std::string& picture) {
  std::istringstream header(picture);
  std::string magic;
  int width = 0;
  int height = 0;
  int most = 0;
  header >> magic >> width >> height >> most;
  if (!header || magic != "P6" || most != 255) {
    throw std::runtime_error("not a picture of 8-bit PPM");
  }
  if (width != kColumns * kCellWidth || height != kRows * kCellHeight) {
    return std::nullopt;
  }
  // One white space after the header, then three bytes a pixel.
  const auto start = static_cast<std::size_t>(header.tellg()) + 1;
  const auto count =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (picture.size() < start + count * 3) {
    throw std::runtime_error("a picture cut short");
  }
  Pixels pixels;
  pixels.lit.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = start + i * 3;
    pixels.lit[i] =
        picture[at] != 0 || picture[at + 1] != 0 || picture[at + 2] != 0;
  }
  return pixels;
}

bool Blank(const std::string& shape) {
  return shape.find('#') == std::string::npos;
}

}  // namespace

bool ScreenReader::Learn(const std::string& picture) {
  const std::optional<Pixels> pixels = Decode(picture);
  if (!pixels) return false;
  auto shape_of = [&](int index) {
    return pixels->Cell(index / kColumns, index % kColumns);
  };
  const std::string full(static_cast<std::size_t>(kCellWidth) * kCellHeight,
                         '#');
  const int last = kColumns * kRows - 1;
  if (shape_of(0xDB) != full || shape_of(last) != full) return false;
  for (int index = 256; index < last; ++index) {
    if (!Blank(shape_of(index))) return false;
  }
  // Where two characters look alike (NUL, blank and FFh, say), the
  // printable one.
  for (int c = 0x20; c < 0x7F; ++c) {
    shapes_.emplace(shape_of(c), static_cast<char>(c));
  }
  for (int c = 0; c < 256; ++c) {
    shapes_.emplace(shape_of(c), static_cast<char>(c));
  }
  return true;
}

std::string ScreenReader::Read(const std::string& picture) const {
  if (!learnt()) throw std::logic_error("no shapes learnt to read by");
  const std::optional<Pixels> pixels = Decode(picture);
  if (!pixels) {
    throw std::runtime_error("a picture of no text screen of 80 x 25");
  }
  std::string screen;
  std::size_t shown = 0;
  for (int row = 0; row < kRows; ++row) {
    std::string line;
    for (int column = 0; column < kColumns; ++column) {
      const std::string shape = pixels->Cell(row, column);
      const auto known = shapes_.find(shape);
      if (known != shapes_.end()) {
        line += known->second;
      } else if (Blank(shape.substr(
                     0, static_cast<std::size_t>(kCursorTop) * kCellWidth))) {
        line += ' ';  // the cursor, over a blank
      } else {
        line += '?';
      }
    }
    line.erase(line.find_last_not_of(' ') + 1);
    screen += line + "\r\n";
    if (!line.empty()) shown = screen.size();
  }
  screen.resize(shown);
  return screen;
}

}  // namespace qvd4ren::testing
