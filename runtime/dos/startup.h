#ifndef QVD4REN_RUNTIME_DOS_STARTUP_H_
#define QVD4REN_RUNTIME_DOS_STARTUP_H_

#include <cstddef>

// The DOS program's one segment holds its code and data, then the heap,
// then the stack at the top.
namespace qvd4ren::dos {

// The stack's room: a run goes about 2.2 KB deep.
inline constexpr std::size_t kStackRoom = 6 * 1024;

// The least heap a run can start with: a whole run takes about 1.1 KB at
// most, for its two file records and its texts.
inline constexpr std::size_t kTextRoom = 4 * 1024;

}  // namespace qvd4ren::dos

#endif  // QVD4REN_RUNTIME_DOS_STARTUP_H_
