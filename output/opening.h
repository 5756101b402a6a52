#ifndef QVD4REN_OUTPUT_OPENING_H_
#define QVD4REN_OUTPUT_OPENING_H_

#include <string>

#include "host/env.h"
#include "output/file_errors.h"

namespace qvd4ren {

// How an output file is found or made, the same on every host: the host
// looks at what stands at the name, opens what it looked at, and creates
// exclusively; which files are refused, and what is done when a file comes
// or goes meanwhile, is decided here (README, "Chosen on purpose").

// How often a file may turn out to be there after all when created, and
// gone when opened, before the open gives up.
inline constexpr int kMostTurns = 8;

// The verdict on an existing file, kAccessDenied for each of these:
// - a directory;
// - a file with a second name: where hard links are not protected, anyone
//   may have given someone else's file a name in the board's directory;
// - a read-only file: a Sysop marks a screen so to freeze it, and the mark
//   holds for root too, as Windows' read-only attribute does for
//   administrators;
// - a FIFO, socket or device of another user's: opening it would wake its
//   reader, and its reader could hold up the run.
FileFault JudgeExisting(const FileFacts& facts);

struct Opening {
  OpenResult opened;
  FileOperation operation;  // whose fault `opened` carries, if any
};

// The file `name` in the current directory opened for output: the existing
// one if JudgeExisting lets it be, else a new one, created exclusively. A
// file that comes to exist meanwhile, such as another run's of the same
// moment, is opened as it stands.
Opening OpenForOutput(Env& env, const std::string& name);

}  // namespace qvd4ren

#endif  // QVD4REN_OUTPUT_OPENING_H_
