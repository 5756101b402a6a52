#ifndef QVD4REN_TESTS_DOS_BATCH_H_
#define QVD4REN_TESTS_DOS_BATCH_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qvd4ren::testing {

// The batch file a DOS machine of the tests runs, and its steps: each
// writes its output, or its status, or both, into files of its own in one
// directory, such as D:\S0.OUT, D:\S0.E1 and D:\S0.E2, which are read back
// once the machine has ended.
class DosBatch {
 public:
  // What a step wrote on standard output, if into a file, and its exit
  // status: 0, 1, or 2 for 2 and above.
  struct Step {
    std::string output;
    int status = -1;
  };

  // How the shell's own words of the batch are spelt.
  enum class Spelling { kLowerCase, kUpperCase };

  // The batch starts by turning echo off, so that the console shows the
  // programs alone.
  DosBatch(const std::string& directory, Spelling spelling);

  // A line of the batch, run as it stands.
  void Command(const std::string& line);
  // A command, its output into a file; the index of its step, whose status
  // tells nothing.
  std::size_t Capture(const std::string& command);
  // A program's command line, its standard output into a file if
  // `captured`, then its status into files; the index of its step.
  std::size_t Run(const std::string& command_line, bool captured);

  // The batch file's bytes.
  [[nodiscard]] std::string Text() const;

  // Reads each step back through `file`, which gives the text of a file of
  // the directory, such as "S0.OUT", or none if it is not there.
  // Fails the test for each file missing, as `machine` not having run its
  // step, with `log` for the reason.
  using Lookup =
      std::function<std::optional<std::string>(const std::string& name)>;
  void ReadBack(const Lookup& file, const std::string& machine,
                const std::string& log);

  [[nodiscard]] const Step& step(std::size_t index) const {
    return steps_.at(index);
  }

 private:
  // What each step writes into files.
  struct Made {
    bool output;
    bool status;
  };

  // A new step; its index.
  std::size_t NewStep(bool output, bool status);
  [[nodiscard]] std::string Spelt(const std::string& words) const;

  std::string files_;
  Spelling spelling_;
  std::vector<std::string> lines_;
  std::vector<Step> steps_;
  std::vector<Made> made_;
};

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_DOS_BATCH_H_
