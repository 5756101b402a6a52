// Linked into the Linux release build only, whose C++ runtime is static and
// whose code is built without exceptions or type information. The
// runtime's own allocation, its helpers that throw for the library's
// templates and its default terminate handler would bring its exception
// support along, and with it a demangler, stdio and a dozen C library
// symbols for the loader to bind at every start, for paths that no run
// takes: the tool throws nothing, and its handler for lack of memory ends
// the run. With these in the binary, and those of runtime/new_delete.cc
// and runtime/throw_helpers.cc, the linker leaves the runtime's out.
#include <cstdlib>

// The runtime's own name, replaced. NOLINTBEGIN: reserved names
namespace __gnu_cxx {
[[noreturn]] void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
// NOLINTEND
