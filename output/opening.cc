#include "output/opening.h"

namespace qvd4ren {

namespace {

using Access = FileFacts::Access;
using Kind = FileFacts::Kind;

// No one but root and the tool's user can make, rename or remove a name in
// it.
bool OnlyTrustedMayWrite(const FileFacts* directory) {
  return directory != nullptr && directory->trusted_owner &&
         directory->others != Access::kWrite;
}

// No one but root and the tool's user can have given a name of theirs in
// it to something else: sticky, only the owner of what a name stands for,
// the directory's owner and root may rename it.
bool NamesStayTrusted(const FileFacts* directory) {
  return OnlyTrustedMayWrite(directory) ||
         (directory != nullptr && directory->sticky &&
          directory->trusted_owner);
}

bool MayGoOn(const FileFacts& facts, const FileFacts* directory) {
  if (facts.names > 1) {
    return false;
  }
  switch (facts.kind) {
    case Kind::kLink:
      return facts.trusted_owner && NamesStayTrusted(directory);
    case Kind::kDirectory:
      return false;
    case Kind::kFifo:
      if (!facts.trusted_owner || facts.others != Access::kNone) {
        return false;
      }
      break;
    case Kind::kOther:
      if (!facts.trusted_owner) {
        return false;
      }
      break;
    case Kind::kRegular:
      break;
  }
  return !facts.read_only &&
         (!facts.reopened_by_name || OnlyTrustedMayWrite(directory));
}

}  // namespace

FileFault JudgeExisting(const FileFacts& facts, const FileFacts* directory) {
  return MayGoOn(facts, directory) ? FileFault::kNone
                                   : FileFault::kAccessDenied;
}

Opening OpenForOutput(Env& env, const std::string& name) {
  for (int turn = 0; turn < kMostTurns; ++turn) {
    const OpenResult existing = env.OpenExisting(name, JudgeExisting);
    if (existing.fault != FileFault::kNotFound) {
      return {existing, FileOperation::kOpen};
    }
    const OpenResult created = env.CreateNew(name, JudgeExisting);
    if (created.fault != FileFault::kExists) {
      return {created, FileOperation::kCreate};
    }
  }
  // Someone keeps making and removing it.
  return {{-1, {}, FileFault::kAccessDenied}, FileOperation::kCreate};
}

}  // namespace qvd4ren
