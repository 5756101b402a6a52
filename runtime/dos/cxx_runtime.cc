// The C++ runtime's ends that a correct run never reaches, for the DOS
// program: abort, which the library's helpers that would throw call (see
// runtime/throw_helpers.cc), a pure virtual call and terminate. They end
// the process with status 255, with the break settings put back.
#include <cstdint>

#include "runtime/dos/startup.h"

namespace {

[[noreturn]] void Abandon() { qvd4ren::dos::EndProgram(255); }

}  // namespace

// The names are the C library's, the C++ ABI's and the C++ library's own,
// and so are their forms.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,cert-dcl58-cpp,cert-dcl50-cpp,readability-identifier-naming)
extern "C" {

[[noreturn]] void abort() { Abandon(); }

[[noreturn]] void __cxa_pure_virtual() { Abandon(); }

}  // extern "C"

namespace std {

void terminate() noexcept { Abandon(); }  // noreturn by its declaration

}  // namespace std
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,cert-dcl58-cpp,cert-dcl50-cpp,readability-identifier-naming)
