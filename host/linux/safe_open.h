#ifndef QVD4REN_HOST_LINUX_SAFE_OPEN_H_
#define QVD4REN_HOST_LINUX_SAFE_OPEN_H_

#include <string>

#include "host/env.h"

namespace qvd4ren {

// The output files are opened relative to the current directory, which the
// board's door programs and other users may be able to write. The system is
// never left to follow a link there: the name is resolved one component at
// a time, and a symbolic link met on the way, at the name or in the place
// of a directory, is followed only when the judge lets it be, shown the
// link and the directory that holds it. What stands at the end is looked
// at without being opened (O_PATH), judged, and only then opened for
// writing, through the look itself (/proc/self/fd), so that the file
// opened is the one judged whatever is put at its name meanwhile. Where
// /proc is not mounted, the judge is told that the file can only be opened
// by its name again; if it lets it be, it is, and must be the one judged.

// The most links one name may lead through; beyond, the open is refused.
inline constexpr int kMostLinks = 40;

// The existing file `name` in the current directory, or at the end of its
// chain of links, judged by `judge` and opened for writing without
// changing it. kNotFound when there is no such file.
OpenResult OpenExistingFile(const std::string& name, Judge judge);

// The missing file `name` in the current directory, or at the end of its
// chain of links, created and opened for writing. kExists when something
// other than a link stands there.
OpenResult CreateNewFile(const std::string& name, Judge judge);

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_LINUX_SAFE_OPEN_H_
