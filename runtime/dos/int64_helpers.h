#ifndef QVD4REN_RUNTIME_DOS_INT64_HELPERS_H_
#define QVD4REN_RUNTIME_DOS_INT64_HELPERS_H_

#include <cstdint>

// The 64-bit division and shifts that clang leaves to its runtime library
// on a 32-bit target, which cannot be linked into 16-bit code: ours, under
// the names the compiler calls. Division truncates toward zero and a
// remainder takes the dividend's sign; a zero divisor, the smallest value
// divided by -1 and a shift outside 0 to 63 are the caller's fault, as for
// the operators themselves.
extern "C" {
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
std::uint64_t __udivdi3(std::uint64_t dividend, std::uint64_t divisor);
std::uint64_t __umoddi3(std::uint64_t dividend, std::uint64_t divisor);
std::int64_t __divdi3(std::int64_t dividend, std::int64_t divisor);
std::int64_t __moddi3(std::int64_t dividend, std::int64_t divisor);
std::int64_t __ashldi3(std::int64_t value, int shift);
std::int64_t __ashrdi3(std::int64_t value, int shift);
std::int64_t __lshrdi3(std::int64_t value, int shift);
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
}

#endif  // QVD4REN_RUNTIME_DOS_INT64_HELPERS_H_
