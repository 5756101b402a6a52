// The DOS table's cases under a headless DOSBox (tests/dosbox_session.h),
// each in a session of its own, as nobody, so that DOSBox meets a host
// file as the system shows it. The board is drive C:: a directory of the
// host, or, where a case needs one, a FAT diskette that DOSBox mounts. A
// headless DOSBox shows its screen only in video memory and takes no keys:
// SCREEN.COM writes what the screen shows once a step on the console has
// ended, and KEYS.COM, resident, puts 'a' into the BIOS keyboard buffer
// when the tool drops the type-ahead to wait for its key, and 'b' after
// it, which must be left.
//
// What DOSBox 0.74 cannot show, reported skipped:
// - a write-protected diskette: it mounts no image it may not write
//   ("Can't create drive");
// - a diskette that fills as both screens grow: once one file has taken
//   the last cluster, it takes the other's next piece as written and
//   stores none of it (with no space at all, or space for one or two of
//   WELCOME.ANS's pieces, it says a piece found no space, as DOS does).
// Where DOSBox and FreeDOS answer differently, tests/freedos_runner.cc
// says, with what the tool relies on.
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/binary_run.h"
#include "tests/case_name.h"
#include "tests/dos_runner.h"
#include "tests/dosbox_session.h"
#include "tests/fat_image.h"
#include "tests/test_files.h"

namespace qvd4ren::testing {
namespace {

namespace fs = std::filesystem;

// The board on a directory of the host, open to nobody.
void PutBoard(const TempDir& dir, const Board& board) {
  for (const std::string& name : board.directories) {
    fs::create_directory(dir / name);
    fs::permissions(dir / name, fs::perms::all);
  }
  for (const BoardFile& file : board.files) {
    WriteFile(dir / file.name, file.bytes);
    fs::permissions(dir / file.name,
                    fs::perms::owner_read | fs::perms::owner_write |
                        fs::perms::group_read | fs::perms::group_write |
                        fs::perms::others_read | fs::perms::others_write);
  }
}

Listing ListOf(const TempDir& dir) {
  Listing listing;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      listing[name] = {.directory = true};
      continue;
    }
    struct stat info {};
    if (stat(entry.path().c_str(), &info) != 0) {
      throw std::system_error(errno, std::generic_category(),
                              "stat " + entry.path().string());
    }
    listing[name] = {.bytes = ReadFile(entry.path()),
                     .read_only = (info.st_mode & 0222) == 0};
  }
  return listing;
}

// The board's drive: a directory of the host or a diskette.
class BoardDrive {
 public:
  explicit BoardDrive(const Board& board) {
    if (OnDiskette(board)) {
      image_ = std::make_unique<FatImage>();
      testing::PutBoard(*image_, board);
    } else {
      dir_ = std::make_unique<TempDir>();
      PutBoard(*dir_, board);
    }
  }
  // Makes it drive C:; the index of the step that says how, or none.
  std::optional<std::size_t> Mount(DosBoxSession& session) const {
    if (image_) return session.MountImage('C', image_->path());
    session.Mount('C', dir_->path());
    return std::nullopt;
  }
  [[nodiscard]] Listing List() const {
    return image_ ? image_->List() : ListOf(*dir_);
  }

 private:
  std::unique_ptr<FatImage> image_;
  std::unique_ptr<TempDir> dir_;
};

class DosBoxRunner final : public DosRunner {
 public:
  [[nodiscard]] DosVersion OwnVersion() const override { return {5, 0}; }
  [[nodiscard]] bool SeesTheWaitingScreen() const override { return false; }

  [[nodiscard]] std::optional<std::string> Limit(
      const DosCase& c) const override {
    if (c.board.write_protected) {
      return "DOSBox 0.74 mounts no image it may not write";
    }
    // Space for more of WELCOME.ANS than its title, and not for both.
    if (c.board.free_clusters >= 3) {
      return "DOSBox 0.74, once one file has taken the last cluster, takes "
             "the other's next piece as written and stores none of it";
    }
    return std::nullopt;
  }

  [[nodiscard]] CaseRun Run(const DosCase& c) const override {
    DosBoxSession session(
        {.date = IsoDate(c.date) + " 12:00:00", .unprivileged = true});
    const BoardDrive board(c.board);
    const std::optional<std::size_t> mounted = board.Mount(session);
    if (c.version) {
      session.Command("ver set " + std::to_string(c.version->major) + " " +
                      std::to_string(c.version->minor));
    }
    const std::size_t version = session.Capture("ver");
    struct Planned {
      std::size_t run;
      std::optional<std::size_t> screen{};
      std::optional<std::size_t> keys_left{};
    };
    std::vector<Planned> planned;
    for (const Step& step : c.steps) {
      switch (step.console) {
        case Step::Console::kCaptured:
          planned.push_back({session.Run('C', step.program, step.words)});
          break;
        case Step::Console::kShown:
          session.Command("cls");
          planned.push_back({session.Run('C', step.program, step.words,
                                         DosBoxSession::Output::kConsole)});
          planned.back().screen = session.Run('C', "SCREEN.COM");
          break;
        case Step::Console::kWaitsForKey:
          session.Run('C', "KEYS.COM", "/ 1E61 3062");
          session.Command("cls");
          planned.push_back({session.Run('C', step.program, step.words,
                                         DosBoxSession::Output::kConsole)});
          planned.back().keys_left = session.Run('C', "KEYS.COM", "LEFT");
          planned.back().screen = session.Run('C', "SCREEN.COM");
          break;
      }
    }
    CaseRun run{.before = board.List()};
    RunSessions({&session});
    if (::testing::Test::HasFailure()) return run;
    if (mounted) {
      const std::string said = session.step(*mounted).output;
      EXPECT_EQ(said.find("Can't"), std::string::npos)
          << "DOSBox did not mount the diskette: " << said;
    }
    run.version = VersionIn(session.step(version).output);
    for (const Planned& p : planned) {
      run.steps.push_back(
          {.output = session.step(p.screen.value_or(p.run)).output,
           .status = session.step(p.run).status});
      if (p.keys_left) {
        EXPECT_EQ(session.step(*p.keys_left).output, "62 \r\n")
            << "the key pressed after the one the tool took";
      }
    }
    run.after = board.List();
    return run;
  }
};

const DosBoxRunner kDosBox;

INSTANTIATE_TEST_SUITE_P(DosBox, DosCaseTest,
                         ::testing::ValuesIn(CasesOn(kDosBox)), CaseName());

}  // namespace
}  // namespace qvd4ren::testing
