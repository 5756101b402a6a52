#ifndef QVD4REN_TESTS_SCREEN_PICTURE_H_
#define QVD4REN_TESTS_SCREEN_PICTURE_H_

#include <map>
#include <string>

namespace qvd4ren::testing {

// Reads the text of a VGA text screen from a picture of it, as qemu's
// screendump takes one (PPM, 720 x 400 pixels: 80 columns and 25 rows of
// cells of 9 x 16), cell by cell, against the shapes this machine draws,
// learnt from a picture of GLYPHS.COM's screen (tests/dos/glyph_table.cc),
// so that no font is assumed. A pixel is lit if it is not black.
class ScreenReader {
 public:
  // Learns the shapes from `picture`; false, learning nothing, unless it
  // shows GLYPHS.COM's screen whole: every character from the top left,
  // where the full block (DBh) is lit all over, nothing after them, and a
  // full block in the last cell, drawn last.
  bool Learn(const std::string& picture);
  [[nodiscard]] bool learnt() const { return !shapes_.empty(); }

  // The text of `picture`, as SCREEN.COM writes it: each row without its
  // trailing blanks, ended by CR LF, up to the last row that shows
  // anything. A blank cell under the cursor is a blank; a cell of a shape
  // not learnt is '?'.
  [[nodiscard]] std::string Read(const std::string& picture) const;

 private:
  std::map<std::string, char> shapes_;
};

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_SCREEN_PICTURE_H_
