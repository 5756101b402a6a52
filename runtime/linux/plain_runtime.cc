// Linked into the Linux release build only, whose C++ runtime is static and
// whose code is built without exceptions or type information. The runtime's
// own allocation, its helpers that throw for the library's templates and
// its default terminate handler would bring its exception support along,
// and with it a demangler, stdio and a dozen C library symbols for the
// loader to bind at every start, for paths that no run takes: the tool
// throws nothing, and its handler for lack of memory ends the run. With
// these definitions in the binary the linker leaves the runtime's out.
#include <cstdlib>
#include <new>

namespace {

// The runtime's way: the handler for lack of memory, while there is one,
// is asked to make room. Null when there is none to ask.
void* Allocate(std::size_t size) noexcept {
  while (true) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
      return block;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) {
      return nullptr;
    }
    handler();
  }
}

}  // namespace

// Where the runtime's would throw, with nothing to catch it.
void* operator new(std::size_t size) {
  void* block = Allocate(size);
  if (block == nullptr) {
    std::abort();
  }
  return block;
}

void* operator new(std::size_t size,
                   const std::nothrow_t& /*nothrow*/) noexcept {
  return Allocate(size);
}

void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, std::size_t /*size*/) noexcept {
  std::free(block);
}

// The runtime's own names, replaced. NOLINTBEGIN: reserved names
namespace std {
[[noreturn]] void __throw_bad_exception() { std::abort(); }
[[noreturn]] void __throw_bad_alloc() { std::abort(); }
[[noreturn]] void __throw_bad_array_new_length() { std::abort(); }
[[noreturn]] void __throw_bad_cast() { std::abort(); }
[[noreturn]] void __throw_bad_typeid() { std::abort(); }
[[noreturn]] void __throw_logic_error(const char*) { std::abort(); }
[[noreturn]] void __throw_domain_error(const char*) { std::abort(); }
[[noreturn]] void __throw_invalid_argument(const char*) { std::abort(); }
[[noreturn]] void __throw_length_error(const char*) { std::abort(); }
[[noreturn]] void __throw_out_of_range(const char*) { std::abort(); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
[[noreturn]] void __throw_runtime_error(const char*) { std::abort(); }
[[noreturn]] void __throw_range_error(const char*) { std::abort(); }
[[noreturn]] void __throw_overflow_error(const char*) { std::abort(); }
[[noreturn]] void __throw_underflow_error(const char*) { std::abort(); }
}  // namespace std

namespace __gnu_cxx {
[[noreturn]] void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
// NOLINTEND
