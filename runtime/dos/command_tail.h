#ifndef QVD4REN_RUNTIME_DOS_COMMAND_TAIL_H_
#define QVD4REN_RUNTIME_DOS_COMMAND_TAIL_H_

#include <cstddef>
#include <string_view>

namespace qvd4ren::dos {

// The longest command tail DOS passes.
inline constexpr std::size_t kLongestTail = 127;

// Splits `tail`, the text of a command tail as DOS leaves it, into words at
// blanks and tabs, as DOS programs take their command lines: copies it into
// `text`, which has space for one byte more, with a zero byte in place of
// each blank, and points `words` at the words in order, then a null
// pointer; at most half as many words as the tail has bytes, rounded up,
// can be found. The number of words.
int SplitCommandTail(std::string_view tail, char* text, char** words);

}  // namespace qvd4ren::dos

#endif  // QVD4REN_RUNTIME_DOS_COMMAND_TAIL_H_
