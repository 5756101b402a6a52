#ifndef QVD4REN_TESTS_FREEDOS_MACHINE_H_
#define QVD4REN_TESTS_FREEDOS_MACHINE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/binary_run.h"
#include "tests/dos_batch.h"
#include "tests/dos_board.h"
#include "tests/fat_image.h"
#include "tests/screen_picture.h"

namespace qvd4ren::testing {

// One boot of FreeDOS under qemu-system-i386: a 486 with 4 MB and a VGA,
// on a copy of the FreeDOS boot diskette of the tree (tests/freedos/) in
// A:, with the board's diskette in B:. The copy's AUTOEXEC.BAT is the batch
// of the steps, which the diskette's COMMAND.COM (FreeCOM) runs and which
// ends the machine with a program of six bytes (OFF.COM: an out to qemu's
// isa-debug-exit port). The date is qemu's clock's at start (-rtc base=),
// at noon; the DOS version, if asked, CONFIG.SYS's VERSION=. The programs
// and the steps' output are on A:, so that the board's drive holds the
// board alone, and are read back once the machine has ended. While it
// runs, qemu's monitor (QMP, on its standard input and output) takes
// pictures of the screen and presses keys. It is killed after 30 s: a boot
// takes under a second.
class FreeDosMachine {
 public:
  struct Options {
    std::string date = "1994-06-04";  // yyyy-mm-dd
    std::optional<DosVersion> version{};
  };

  using Step = DosBatch::Step;

  explicit FreeDosMachine(Options options);
  ~FreeDosMachine();
  FreeDosMachine(const FreeDosMachine&) = delete;
  FreeDosMachine& operator=(const FreeDosMachine&) = delete;

  // The board's diskette, the image `image`, as drive B:, write-protected
  // if asked; B: is the current drive of the steps.
  void Board(const std::string& image, bool write_protected);
  // A line of the batch file, run as it stands, such as "CLS".
  void Command(const std::string& line);
  // A command of the shell, such as "VER /R", its output into a file; the
  // index of its step, whose status tells nothing.
  std::size_t Capture(const std::string& command);
  // Runs the program `program` of the DOS build (such as QVD4REN.COM) with
  // `words`, its standard output into a file or else on the console; the
  // index of its step.
  std::size_t Run(const std::string& program, const std::string& words,
                  bool captured = true);
  // GLYPHS.COM's screen, here in the batch, for LearnGlyphs.
  void ShowGlyphs();

  // Boots it on the batch so far.
  void Start();

  // While it runs. Each fails the test if the machine does not do as it
  // says in time.
  // Learns the shapes of the characters from GLYPHS.COM's screen, then
  // presses a key, which ends it.
  void LearnGlyphs();
  // Waits, at most 20 s, for the screen to show `expected`, as ScreenOf
  // gives it; what it showed last.
  std::string WaitForScreen(const std::string& expected);
  // Presses 'a' for a program whose prompt the screen shows as `waiting`
  // and that drops the type-ahead before it waits for a key: once the BIOS
  // clock has ticked four times more, and again each time the key has gone
  // from the BIOS's keyboard buffer and the screen still shows the same
  // after 91 more ticks (5 s). Fails the test if the screen moves on before
  // a key is pressed, or with the key left in the buffer, or if the key
  // stays there.
  void PressKeyForPrompt(const std::string& waiting);

  // Waits for the machine to end and reads the steps back. Fails the test
  // unless it ended by OFF.COM.
  void Finish();

  [[nodiscard]] const Step& step(std::size_t index) const {
    return batch_.step(index);
  }
  // What qemu said on its standard error, for a test that fails.
  [[nodiscard]] std::string Log() const;

 private:
  class Monitor;

  // Each of these gives none once qemu has gone.
  // The screen's picture, as qemu's screendump takes it.
  std::optional<std::string> Picture();
  // The screen's text, read from its picture.
  std::optional<std::string> ScreenText();
  // The low word of the BIOS clock's count.
  std::optional<std::uint16_t> BiosTicks();
  // Whether a key waits in the BIOS's keyboard buffer.
  std::optional<bool> KeyLeft();
  // Presses 'a'; false once qemu has gone.
  bool PressKey();

  Options options_;
  TempDir work_;   // pictures, the log, and what goes onto A:
  FatImage boot_;  // drive A:
  std::string board_;
  bool write_protected_ = false;
  DosBatch batch_;
  std::vector<std::string> programs_;
  ScreenReader reader_;
  std::unique_ptr<Child> child_;
  std::unique_ptr<Monitor> monitor_;
};

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_FREEDOS_MACHINE_H_
