#ifndef QVD4REN_OUTPUT_OPENING_H_
#define QVD4REN_OUTPUT_OPENING_H_

#include <string>

#include "host/env.h"
#include "output/file_errors.h"

namespace qvd4ren {

// How an output file is found or made, the same on every host: the host
// looks at what stands at the name and at each link on the way, and shows
// the judge below what it found; it opens the very file it looked at, or,
// where it can open it only by its name again (DOS; Linux without /proc),
// shows the judge that too; and it creates exclusively, where the system
// can (DOS 2 cannot, and cuts what another node made a moment ago). Which
// links are followed, which files are refused, and what is done when a
// file comes or goes meanwhile, is decided here and nowhere else
// (docs/chosen-on-purpose.md). A host that cannot tell something the judge
// needs shows it nothing, and is refused what needs it.

// How often a file may turn out to be there after all when created, and
// gone when opened, before the open gives up.
inline constexpr int kMostTurns = 8;

// The verdict on what a host found at a name, kAccessDenied for each of
// these:
// - a symbolic link of anyone but root and the tool's user, or one whose
//   name another user may have given it: where its directory may be
//   written by someone else, unless that directory is sticky and root's or
//   the tool's user's. Whoever may write a directory may rename any name in
//   it, so a link's owner says who made it, not who named it so; a
//   directory's owner may write it whatever its mode, as the owner can
//   change the mode;
// - a directory;
// - anything with a second name: where hard links are not protected,
//   anyone may have given someone else's file a name in the board's
//   directory;
// - a read-only file: a Sysop marks a screen so to freeze it, and the mark
//   holds for root too, as Windows' read-only attribute does for
//   administrators;
// - a FIFO that anyone but its owner may open, or whose owner is neither
//   root nor the tool's user: another user with the FIFO open can hold its
//   lock inside the kernel, where every open, write and close of it sleeps
//   and no signal reaches the run;
// - a socket or device of another user's: opening it would wake its
//   reader, and its reader could hold up the run;
// - a file that the host can open only by its name again, in a directory
//   that anyone but root and the tool's user may write: another user
//   could put something else at the name between the look and the open.
// Where a rule needs the directory and the host gave none, it is refused.
FileFault JudgeExisting(const FileFacts& facts, const FileFacts* directory);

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
