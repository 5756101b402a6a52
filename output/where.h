#ifndef QVD4REN_OUTPUT_WHERE_H_
#define QVD4REN_OUTPUT_WHERE_H_

#include <version>

#ifdef __cpp_lib_source_location
#include <source_location>
#endif

namespace qvd4ren {

// The call site of an operation, taken as a default argument, for the
// report of a failure.
#ifdef __cpp_lib_source_location
using Where = std::source_location;
#else
// For compilers whose library lacks std::source_location (clang 14 with
// libstdc++ 12): the same calls, from the builtins it is made of.
class Where {
 public:
  static constexpr Where current(const char* file = __builtin_FILE(),
                                 unsigned line = __builtin_LINE()) noexcept {
    return Where(file, line);
  }
  [[nodiscard]] constexpr const char* file_name() const noexcept {
    return file_;
  }
  [[nodiscard]] constexpr unsigned line() const noexcept { return line_; }

 private:
  constexpr Where(const char* file, unsigned line) : file_(file), line_(line) {}
  const char* file_;
  unsigned line_;
};
#endif

}  // namespace qvd4ren

#endif  // QVD4REN_OUTPUT_WHERE_H_
