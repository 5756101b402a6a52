#ifndef QVD4REN_RUNTIME_DOS_BYTES_H_
#define QVD4REN_RUNTIME_DOS_BYTES_H_

#include <cstddef>

// The byte functions of the C library that compiled C++ calls (copies,
// fills, comparisons, the length of a text), for the DOS program's own
// memcpy, memset and the rest. A byte at a time: the runs are short, and
// the code stays small.
namespace qvd4ren::dos {

inline void* CopyBytes(void* to, const void* from, std::size_t count) {
  auto* out = static_cast<unsigned char*>(to);
  const auto* in = static_cast<const unsigned char*>(from);
  for (std::size_t i = 0; i < count; ++i) out[i] = in[i];
  return to;
}

// Also when the two overlap.
inline void* MoveBytes(void* to, const void* from, std::size_t count) {
  auto* out = static_cast<unsigned char*>(to);
  const auto* in = static_cast<const unsigned char*>(from);
  if (out < in) {
    for (std::size_t i = 0; i < count; ++i) out[i] = in[i];
  } else {
    for (std::size_t i = count; i > 0; --i) out[i - 1] = in[i - 1];
  }
  return to;
}

inline void* FillBytes(void* to, int value, std::size_t count) {
  auto* out = static_cast<unsigned char*>(to);
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = static_cast<unsigned char>(value);
  }
  return to;
}

// Below, at or above zero as the first differing byte, taken unsigned, is
// below, equal to or above its counterpart.
inline int CompareBytes(const void* a, const void* b, std::size_t count) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < count; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

inline const void* FindByte(const void* in, int value, std::size_t count) {
  const auto* bytes = static_cast<const unsigned char*>(in);
  const auto wanted = static_cast<unsigned char>(value);
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] == wanted) return bytes + i;
  }
  return nullptr;
}

inline std::size_t TextLength(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

}  // namespace qvd4ren::dos

#endif  // QVD4REN_RUNTIME_DOS_BYTES_H_
