// The DOS table's cases on FreeDOS (kernel build 2040, FreeCOM 0.82 pl 3)
// under qemu (tests/freedos_machine.h), each on a machine of its own: a DOS
// kernel with its own FAT code on real diskettes, so that a full disk, a
// write-protected diskette (through the critical-error handler), the
// read-only attribute and the attributes of what a create makes are
// DOS's own. The board is drive B:, a FAT diskette of 160 KB. A step on the
// console is followed by SCREEN.COM, which writes what the screen shows;
// for a step that waits for its key, qemu's pictures of the screen are
// read (against GLYPHS.COM's, shown first) until they show what the step
// must show, and then a key is pressed through qemu's monitor.
//
// What FreeDOS here cannot show, reported skipped: a clock from 01-22-2095
// on, which the kernel reads wrong (for 12-31-2099 its date is 11-25-2063;
// 01-21-2095 and before read right).
// Its other limits, which no case needs: the diskette holds no SHARE, so
// no file is refused for sharing (the unit tests of DosEnv show that
// refusal); and qemu offers no processor older than the 486, on which the
// cases run.
//
// Where FreeDOS and DOSBox answer differently, and what the tool relies
// on (the cases concerned say the same):
// - FreeDOS reports DOS 7.10, DOSBox 5.00, unless told otherwise
//   (CONFIG.SYS's VERSION=, DOSBox's ver set); each answers every call as
//   itself whatever version it reports. The tool takes its ways from the
//   version reported alone (DOS 1, before 2.10, DOS 2, DOS 3 and later).
// - FreeDOS refuses to open a file marked read-only for writing; DOSBox
//   writes into it. The tool relies on neither: it reads the attributes
//   first and refuses such a file unopened.
// - FreeDOS gives a new file the attributes its create asks for; DOSBox,
//   on a directory of the host, makes a plain file whatever they are. The
//   tool asks for none, so that the next run may write what it made.
// - A full diskette: FreeDOS writes what fits and says how much; DOSBox
//   too, unless the last cluster went to the other screen (see there).
// - A write-protected diskette: FreeDOS fails the create through the
//   critical-error handler, which the tool installs so as to fail the call
//   (DOSBox mounts no such diskette, and never calls the handler).
// - FreeCOM makes the files of a redirection through DOS, where a resident
//   program sees them too; DOSBox's shell makes them itself. NODE.COM, the
//   other node, leaves alone what is not on the current drive, so that it
//   meets the tool's files only, on both.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/case_name.h"
#include "tests/dos_runner.h"
#include "tests/fat_image.h"
#include "tests/freedos_machine.h"

namespace qvd4ren::testing {
namespace {

class FreeDosRunner final : public DosRunner {
 public:
  [[nodiscard]] DosVersion OwnVersion() const override { return {7, 10}; }
  [[nodiscard]] bool SeesTheWaitingScreen() const override { return true; }

  [[nodiscard]] std::optional<std::string> Limit(
      const DosCase& c) const override {
    if (IsoDate(c.date) >= "2095-01-22") {
      return "FreeDOS's kernel (build 2040) reads a clock from 01-22-2095 on "
             "wrong: 12-31-2099 as 11-25-2063";
    }
    return std::nullopt;
  }

  [[nodiscard]] CaseRun Run(const DosCase& c) const override {
    FreeDosMachine machine({.date = IsoDate(c.date), .version = c.version});
    const FatImage board;
    PutBoard(board, c.board);
    machine.Board(board.path(), c.board.write_protected);
    bool keys = false;
    for (const Step& step : c.steps) {
      keys = keys || step.console == Step::Console::kWaitsForKey;
    }
    if (keys) machine.ShowGlyphs();
    const std::size_t version = machine.Capture("VER /R");
    struct Planned {
      std::size_t run;
      std::optional<std::size_t> screen{};
    };
    std::vector<Planned> planned;
    for (const Step& step : c.steps) {
      if (step.console == Step::Console::kCaptured) {
        planned.push_back({machine.Run(step.program, step.words)});
        continue;
      }
      machine.Command("CLS");
      planned.push_back({machine.Run(step.program, step.words, false)});
      planned.back().screen = machine.Run("SCREEN.COM", "");
      // A screen that moves on once the key is taken.
      machine.Command("CLS");
    }
    CaseRun run{.before = board.List()};
    machine.Start();
    if (keys) machine.LearnGlyphs();
    std::vector<std::optional<std::string>> waiting(c.steps.size());
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      if (c.steps[i].console == Step::Console::kWaitsForKey) {
        waiting[i] = machine.WaitForScreen(ScreenOf(c.steps[i].output));
        machine.PressKeyForPrompt(*waiting[i]);
      }
    }
    machine.Finish();
    if (::testing::Test::HasFailure()) return run;
    run.version = VersionIn(machine.step(version).output);
    for (std::size_t i = 0; i < planned.size(); ++i) {
      const Planned& p = planned[i];
      run.steps.push_back(
          {.output = machine.step(p.screen.value_or(p.run)).output,
           .status = machine.step(p.run).status,
           .waiting_screen = waiting[i]});
    }
    run.after = board.List();
    return run;
  }
};

const FreeDosRunner kFreeDos{};

INSTANTIATE_TEST_SUITE_P(FreeDos, DosCaseTest,
                         ::testing::ValuesIn(CasesOn(kFreeDos)), CaseName());

}  // namespace
}  // namespace qvd4ren::testing
