/*
 * Gets an output file by turns of opening what exists and creating what does not, until either
 * call gives a final answer.
 */
#include "output/opening.h"

namespace qvd4ren {

FileFault JudgeExisting(const FileFacts& facts) {
  using Kind = FileFacts::Kind;
  if (facts.kind == Kind::kDirectory || facts.names > 1 || facts.read_only ||
      (facts.kind == Kind::kOther && !facts.trusted_owner)) {
    return FileFault::kAccessDenied;
  }
  return FileFault::kNone;
}

Opening OpenForOutput(Env& env, const std::string& name) {
  for (int turn = 0; turn < kMostTurns; ++turn) {
    const OpenResult existing = env.OpenExisting(name, JudgeExisting);
    // A refusal by JudgeExisting ends it here too, so a refused name is never created.
    if (existing.fault != FileFault::kNotFound) {
      return {existing, FileOperation::kOpen};
    }
    const OpenResult created = env.CreateNew(name);
    // The file appeared after the look, so the next turn judges it.
    if (created.fault != FileFault::kExists) {
      return {created, FileOperation::kCreate};
    }
  }
  // Someone keeps making and removing it.
  return {{-1, {}, FileFault::kAccessDenied}, FileOperation::kCreate};
}

}  // namespace qvd4ren
