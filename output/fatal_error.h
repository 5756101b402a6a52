#ifndef QVD4REN_OUTPUT_FATAL_ERROR_H_
#define QVD4REN_OUTPUT_FATAL_ERROR_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "output/line_writer.h"
#include "output/run_error.h"

namespace qvd4ren {

// Ends a failed run: the line in progress dropped, the report on the
// console, every file written out and closed, then, on an interactive
// console, the key prompt; exit status 1. A failure while the files are
// closed is reported in turn and the closing starts again.
[[noreturn]] void FatalError(LineWriter& writer, const RunError& error,
                             bool interactive);

// The report of a run error: CR LF, the message, where it happened, CR LF.
// Made in place, since it must get out when no memory is left.
struct FatalReportText {
  std::array<char, 80> bytes{};  // more than the longest report
  std::size_t size = 0;
  std::string_view text() const { return {bytes.data(), size}; }
};
FatalReportText FatalReport(const RunError& error);

}  // namespace qvd4ren

#endif  // QVD4REN_OUTPUT_FATAL_ERROR_H_
