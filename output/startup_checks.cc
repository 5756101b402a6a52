#include "output/startup_checks.h"

#include <cstdlib>
#include <string_view>

namespace qvd4ren {

StartupState StartupChecks(Env& env, std::size_t text_memory) {
  // malloc rather than a nothrow new, which libstdc++ builds on the throwing
  // one: its exception needs the very memory that may be missing. Kept in a
  // volatile, since a compiler may drop a block that nothing uses.
  void* volatile memory = std::malloc(text_memory);
  if (memory == nullptr) {
    // A fixed text: the report itself must not need memory. Status 1, as
    // after every failure (docs/chosen-on-purpose.md).
    env.ConsoleWrite(std::string_view("\r\nOut of memory\r\n"));
    env.Exit(1);
  }
  std::free(memory);
  return {env.ConsoleIsInteractive()};
}

}  // namespace qvd4ren
