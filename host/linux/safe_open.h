#ifndef QVD4REN_HOST_LINUX_SAFE_OPEN_H_
#define QVD4REN_HOST_LINUX_SAFE_OPEN_H_

#include <string>

#include "host/env.h"

namespace qvd4ren {

// The output files are opened relative to the current directory, which the
// board's door programs and other users may be able to write. The system is
// never left to follow a link there: the name is resolved one component at
// a time, and a symbolic link met on the way, at the name or in the place
// of a directory, is followed only when it belongs to the user the tool
// runs as or to root and has no second name. A file with a second name is
// refused as well: with hard links unprotected, anyone may have given a
// file of someone else's a name in the board's directory.

// The most links one name may lead through; beyond, the open is refused.
inline constexpr int kMostLinks = 40;

// The existing file `name` in the current directory, or at the end of its
// trusted chain of links, opened for writing without changing it.
// kNotFound when there is no such file.
OpenResult OpenExistingFile(const std::string& name);

// The missing file `name` in the current directory, or at the end of its
// trusted chain of links, created and opened for writing. A file that has
// come to exist there meanwhile, made by another run a moment ago, is
// opened as OpenExistingFile would open it.
OpenResult CreateNewFile(const std::string& name);

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_LINUX_SAFE_OPEN_H_
