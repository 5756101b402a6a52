#include "tests/dos_batch.h"

#include <gtest/gtest.h>

#include <utility>

#include "tests/dos_build.h"

namespace qvd4ren::testing {

DosBatch::DosBatch(const std::string& directory, Spelling spelling)
    : files_(directory + "S"), spelling_(spelling) {
  lines_.push_back(Spelt("@echo off"));
}

std::string DosBatch::Spelt(const std::string& words) const {
  return spelling_ == Spelling::kUpperCase ? Upper(words) : words;
}

std::size_t DosBatch::NewStep(bool output, bool status) {
  steps_.emplace_back();
  made_.push_back({output, status});
  return steps_.size() - 1;
}

void DosBatch::Command(const std::string& line) { lines_.push_back(line); }

std::size_t DosBatch::Capture(const std::string& command) {
  const std::size_t index = NewStep(true, false);
  lines_.push_back(command + " > " + files_ + std::to_string(index) + ".OUT");
  return index;
}

std::size_t DosBatch::Run(const std::string& command_line, bool captured) {
  const std::size_t index = NewStep(captured, true);
  const std::string files = files_ + std::to_string(index);
  lines_.push_back(command_line + (captured ? " > " + files + ".OUT" : ""));
  // The shell makes the file of a redirection even when IF finds the
  // status lower: what tells is whether ECHO wrote into it.
  const auto status = [&](int level) {
    const std::string n = std::to_string(level);
    return Spelt("if errorlevel ") + n + Spelt(" echo ") + n + " > " + files +
           ".E" + n;
  };
  lines_.push_back(status(1));
  lines_.push_back(status(2));
  return index;
}

std::string DosBatch::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}

void DosBatch::ReadBack(const Lookup& file, const std::string& machine,
                        const std::string& log) {
  // Each file of a step is there once the machine has run it, also a status
  // file whose IF found the status lower, which ECHO then left empty.
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    auto read = [&](const std::string& extension) {
      const std::string name = "S" + std::to_string(i) + "." + extension;
      std::optional<std::string> text = file(name);
      if (!text) {
        ADD_FAILURE() << machine << " did not run step " << i << ": no " << name
                      << (log.empty() ? "" : ": " + log);
        return std::string();
      }
      return *std::move(text);
    };
    if (made_[i].output) steps_[i].output = read("OUT");
    if (made_[i].status) {
      steps_[i].status = !read("E2").empty() ? 2 : !read("E1").empty() ? 1 : 0;
    }
  }
}

}  // namespace qvd4ren::testing
