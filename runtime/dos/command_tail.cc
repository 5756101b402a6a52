/*
 * Splits in a single pass; the words point into `text`, so it must outlive them.
 */
#include "runtime/dos/command_tail.h"

namespace qvd4ren::dos {

int SplitCommandTail(std::string_view tail, char* text, char** words) {
  int count = 0;
  bool in_word = false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char c = tail[i];
    const bool blank = c == ' ' || c == '\t' || c == '\r';
    text[i] = blank ? '\0' : c;
    if (!blank && !in_word) {
      words[count++] = &text[i];
    }
    in_word = !blank;
  }
  // Ends a last word that runs up to the tail's end.
  text[tail.size()] = '\0';
  words[count] = nullptr;
  return count;
}

}  // namespace qvd4ren::dos
