#ifndef QVD4REN_OUTPUT_FILE_ERRORS_H_
#define QVD4REN_OUTPUT_FILE_ERRORS_H_

#include "host/env.h"

namespace qvd4ren {

enum class FileOperation { kOpen, kCreate, kWriteOut, kClose };

// The run error number for a fault of a file operation. `fault` is not
// kNone.
int FileErrorNumber(FileOperation operation, FileFault fault);

}  // namespace qvd4ren

#endif  // QVD4REN_OUTPUT_FILE_ERRORS_H_
