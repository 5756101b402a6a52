#ifndef QVD4REN_TESTS_DOSBOX_SESSION_H_
#define QVD4REN_TESTS_DOSBOX_SESSION_H_

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/binary_run.h"
#include "tests/dos_batch.h"
#include "tests/dos_build.h"

namespace qvd4ren::testing {

// One run of a headless DOSBox (Debian's), on the clock of faketime's
// library, which ticks from the given time, since DOSBox hangs on a frozen
// one. The board's directories, or FAT images, are mounted as drives; the
// programs, the batch file that runs them and their redirected output are
// on drive D:, so that a board's drive holds nothing else. DOSBox has a
// configuration and a HOME of its own and is killed after a minute, since
// a hung DOSBox ignores SIGTERM. One run costs about 0.7 s, nearly all of
// it DOSBox's start, so each session runs as many steps as it can.
class DosBoxSession {
 public:
  struct Options {
    std::string date = "1994-06-04 12:00:00";  // the local time at start
    bool unprivileged = false;  // as nobody, when the tests run as root
  };

  using Step = DosBatch::Step;

  explicit DosBoxSession(Options options);
  ~DosBoxSession();
  DosBoxSession(const DosBoxSession&) = delete;
  DosBoxSession& operator=(const DosBoxSession&) = delete;

  // Makes `dir` drive `letter`.
  void Mount(char letter, const std::string& dir);
  // Makes the floppy image `image` drive `letter`; the index of the step
  // whose output is what DOSBox said to it.
  std::size_t MountImage(char letter, const std::string& image);
  // A line of the batch file, run as it stands, such as "ver set 2 10".
  void Command(const std::string& line);
  // A command of DOSBox's shell, such as "ver", its output into a file; the
  // index of its step, whose status tells nothing.
  std::size_t Capture(const std::string& command);
  // Puts a file of `bytes` on drive D:, as D:\NAME.
  void AddFile(const std::string& name, const std::string& bytes);
  // The program `program` of the DOS build (such as QVD4REN.COM) put on
  // drive D:, for a command line: its name there, D:\PROGRAM.
  std::string Program(const std::string& program);
  // Runs the program `program` (a file of the DOS build, such as
  // QVD4REN.COM) in the root of drive `letter`, its standard output into a
  // file, or else on DOSBox's console, where no one sees it; the index of
  // its step.
  enum class Output { kCaptured, kConsole };
  std::size_t Run(char letter, const std::string& program,
                  const std::string& arguments = "",
                  Output output = Output::kCaptured);

  // Starts DOSBox on the batch so far.
  void Start();
  // Waits for DOSBox to end and reads the steps back. Fails the test
  // unless DOSBox ended by itself.
  void Finish();

  [[nodiscard]] const Step& step(std::size_t index) const {
    return batch_.step(index);
  }
  // DOSBox's own messages, for a test that fails.
  [[nodiscard]] std::string Log() const;

 private:
  Options options_;
  TempDir tools_;  // drive D:
  TempDir home_;   // HOME, the configuration, the log
  DosBatch batch_;
  std::vector<std::string> copied_;
  std::unique_ptr<Child> child_;
};

// Runs each session at the same time, and then waits for all.
void RunSessions(const std::vector<DosBoxSession*>& sessions);

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_DOSBOX_SESSION_H_
