// What the .COM does before main (start.S calls it) and after main.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "runtime/dos/command_tail.h"
#include "runtime/dos/dos_calls.h"
#include "runtime/dos/dos_functions.h"
#include "runtime/dos/dos_version.h"
#include "runtime/dos/memory_budget.h"
#include "runtime/dos/program_heap.h"
#include "runtime/dos/startup.h"

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
extern "C" {
// From the linker script.
extern std::byte __bss_start[];
extern std::byte __bss_end[];
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables,readability-identifier-naming)
extern "C" {
// main's argc and argv, which start.S hands it: a name for the program,
// empty, as DOS 2 keeps none that a .COM could find, then the words of the
// command tail, then a null pointer.
int ProgramArgumentCount;
char* ProgramArguments[1 + (qvd4ren::dos::kLongestTail + 1) / 2 + 1];
}
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables,readability-identifier-naming)

namespace qvd4ren::dos {

namespace {

// A start-up error: CR LF, the message, CR LF, and status 1, as every
// failure ends (docs/chosen-on-purpose.md). Nothing has been changed yet
// that would need putting back.
[[noreturn]] void StartupError(std::string_view message) {
  for (std::string_view piece :
       {std::string_view("\r\n"), message, std::string_view("\r\n")}) {
    WriteStandardOutput(piece);
  }
  Terminate(1);
}

// The command tail's words, each ended by a zero byte.
char g_tail_words[kLongestTail + 1];
char g_no_name[1];

// The words of the command tail that DOS leaves in the program segment
// prefix at 80h (its length, then its text), for main. It is read before
// any file search or FCB call, which write there: the default disk
// transfer area is the same place.
void ReadCommandTail() {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): where DOS puts it
  const auto* tail = reinterpret_cast<const char*>(0x80);
  const std::size_t length =
      std::min<std::size_t>(static_cast<std::uint8_t>(tail[0]), kLongestTail);
  ProgramArguments[0] = g_no_name;
  ProgramArgumentCount =
      1 + SplitCommandTail(std::string_view(tail + 1, length), g_tail_words,
                           ProgramArguments + 1);
}

}  // namespace

}  // namespace qvd4ren::dos

// Called by start.S before main, on the stack DOS gave. Returns only when
// the program can run: the DOS version checked first, then the memory in the
// segment; then main's arguments are made. The zeroed data is not zeroed
// yet, so nothing here may use it before it is.
extern "C" void PrepareProgram() {
  using namespace qvd4ren::dos;
  switch (FitOf(CallDos({.ax = kGetVersion}).ax)) {
    case DosVersionFit::kDos1:
      TerminateOnDos1();
    case DosVersionFit::kTooOld:
      StartupError("Requires DOS 2.10 or later");
    case DosVersionFit::kRunsOnIt:
      break;
  }
  // DOS gives a .COM all the segment it can, and starts the stack at its
  // top: the rest below it, above the zeroed data, is the heap.
  std::byte stack_mark{};
  const auto top = reinterpret_cast<std::uintptr_t>(&stack_mark);
  const auto data_end = reinterpret_cast<std::uintptr_t>(__bss_end);
  if (top < data_end + kStackSize + kLeastHeap) {
    StartupError("Out of memory");
  }
  std::memset(__bss_start, 0,
              static_cast<std::size_t>(__bss_end - __bss_start));
  ProgramHeap().Reset(std::span(__bss_end, top - kStackSize - data_end));
  ReadCommandTail();
}

// Called by start.S with what main returned, should it return.
extern "C" [[noreturn]] void EndAfterMain(int status) {
  qvd4ren::dos::EndProgram(static_cast<std::uint8_t>(status));
}
