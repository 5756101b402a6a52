// The C library's byte functions, which compiled C++ calls, for the DOS
// program. Built without the compiler's knowledge of them, so that it
// turns none of these loops into a call of the function itself.
#include <cstddef>

#include "runtime/dos/bytes.h"

// NOLINTBEGIN(readability-identifier-naming): the C library's names
extern "C" {

void* memcpy(void* to, const void* from, std::size_t count) {
  return qvd4ren::dos::CopyBytes(to, from, count);
}

void* memmove(void* to, const void* from, std::size_t count) {
  return qvd4ren::dos::MoveBytes(to, from, count);
}

void* memset(void* to, int value, std::size_t count) {
  return qvd4ren::dos::FillBytes(to, value, count);
}

int memcmp(const void* a, const void* b, std::size_t count) {
  return qvd4ren::dos::CompareBytes(a, b, count);
}

void* memchr(const void* in, int value, std::size_t count) {
  // C's signature: the result points into `in`, which the caller owns.
  return const_cast<void*>(qvd4ren::dos::FindByte(in, value, count));
}

std::size_t strlen(const char* text) { return qvd4ren::dos::TextLength(text); }

}  // extern "C"
// NOLINTEND(readability-identifier-naming)
