#ifndef QVD4REN_OUTPUT_FATAL_ERROR_H_
#define QVD4REN_OUTPUT_FATAL_ERROR_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "output/line_writer.h"
#include "output/run_error.h"
#include "output/where.h"

namespace qvd4ren {

// Ends a failed run: the line in progress dropped, the report on the
// console, every file closed (written out, unless nothing of it was yet, so
// that a screen not yet cut keeps its old content), then, on an interactive
// console, the key prompt; exit status 1. A file that fails while being
// closed is released first and reported in turn, by a FatalError of its
// own, which then ends the run.
[[noreturn]] void FatalError(LineWriter& writer, const RunError& error);

// The failure of an operation called at `where`: FatalError of `number`.
[[noreturn]] void Raise(LineWriter& writer, int number, const Where& where);

// The report of a run error: CR LF, the message, where it happened, CR LF.
// Made in place, since it must get out when no memory is left.
struct FatalReportText {
  std::array<char, 80> bytes{};  // more than the longest report
  std::size_t size = 0;
  [[nodiscard]] std::string_view text() const { return {bytes.data(), size}; }
};
FatalReportText FatalReport(const RunError& error);

}  // namespace qvd4ren

#endif  // QVD4REN_OUTPUT_FATAL_ERROR_H_
