#ifndef QVD4REN_HOST_FAKE_RECORDING_JUDGE_H_
#define QVD4REN_HOST_FAKE_RECORDING_JUDGE_H_

#include <functional>
#include <optional>
#include <vector>

#include "host/env.h"

namespace qvd4ren {

// A judge for the hosts' own tests: it notes what the host showed it, does
// what the test asks while judging, and says what the test says. A judge
// is a plain function, so these are process-wide values.
inline std::vector<FileFacts> g_judged;
// The facts of the directory of each, in the same order, where the host
// gave them.
inline std::vector<std::optional<FileFacts>> g_directories;
inline FileFault g_verdict = FileFault::kNone;
inline std::function<void()> g_while_judging;

inline FileFault Judging(const FileFacts& facts, const FileFacts* directory) {
  g_judged.push_back(facts);
  g_directories.push_back(directory == nullptr
                              ? std::nullopt
                              : std::optional<FileFacts>(*directory));
  if (g_while_judging) g_while_judging();
  return g_verdict;
}

// Nothing judged yet, and every file let be.
inline void ResetJudging() {
  g_judged.clear();
  g_directories.clear();
  g_verdict = FileFault::kNone;
  g_while_judging = nullptr;
}

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_FAKE_RECORDING_JUDGE_H_
