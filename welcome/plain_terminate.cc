// Linked into the Linux release build only, whose C++ runtime is static.
// The runtime's default terminate handler names the escaping exception on
// standard error, and brings a demangler and stdio along: seven more C
// library symbols for the loader to resolve at every start, for a path that
// no run takes, since the tool throws nothing. With this definition in the
// binary the linker leaves the runtime's one out.
#include <cstdlib>

namespace __gnu_cxx {  // NOLINT: the runtime's own name, replaced
[[noreturn]] void __verbose_terminate_handler() { std::abort(); }  // NOLINT
}  // namespace __gnu_cxx
