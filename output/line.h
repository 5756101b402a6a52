#ifndef QVD4REN_OUTPUT_LINE_H_
#define QVD4REN_OUTPUT_LINE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "output/line_writer.h"

namespace qvd4ren {

// The channel of one file line, and where in the program the line is
// written, for the report of a failure.
struct On {
  // cppcheck-suppress noExplicitConstructor
  On(int file, Where at = Where::current())  // NOLINT: implicit on purpose
      : channel(file), where(at) {}
  int channel;
  Where where;
};

namespace line_detail {
inline void Put(LineWriter& out, std::string_view text, const Where& where) {
  out.WriteText(text, where);
}
// A literal's length is known here: no call to count it.
template <std::size_t N>
void Put(LineWriter& out, const char (&text)[N], const Where& where) {
  out.WriteText(std::string_view(text, N - 1), where);
}
inline void Put(LineWriter& out, std::int32_t number, const Where& where) {
  out.WriteNumber(number, where);
}
}  // namespace line_detail

// One file line: the channel selected, the items (texts and numbers) in
// order, the line end.
template <typename... Items>
void WriteLine(LineWriter& out, On on, const Items&... items) {
  out.SelectChannel(on.channel, on.where);
  (line_detail::Put(out, items, on.where), ...);
  out.EndLine(on.where);
}

}  // namespace qvd4ren

#endif  // QVD4REN_OUTPUT_LINE_H_
