#ifndef QVD4REN_HOST_POSIX_SAFE_OPEN_H_
#define QVD4REN_HOST_POSIX_SAFE_OPEN_H_

#include <string>

#include "host/env.h"

namespace qvd4ren {

// The output files are opened relative to the current directory, which the
// board's door programs and other users may be able to write: a symbolic
// link at the name is followed only when it belongs to the user the tool
// runs as or to the owner of the directory, the rule Linux applies in
// sticky world-writable directories.

// The existing file `name` in the current directory, opened for writing.
OpenResult OpenExistingFile(const std::string& name);

// The missing file `name` in the current directory, created and opened for
// writing; through a link only when OpenExistingFile would follow it.
OpenResult CreateNewFile(const std::string& name);

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_POSIX_SAFE_OPEN_H_
