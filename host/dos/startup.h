#ifndef QVD4REN_HOST_DOS_STARTUP_H_
#define QVD4REN_HOST_DOS_STARTUP_H_

#include <cstddef>

namespace qvd4ren::dos {

// The stack's room at the top of the segment: several times what the
// deepest run uses.
inline constexpr std::size_t kStackRoom = 6 * 1024;

// The least heap a run can start with: room for the text values and the
// file records of a whole run.
inline constexpr std::size_t kHeapFloor = 4 * 1024;

}  // namespace qvd4ren::dos

#endif  // QVD4REN_HOST_DOS_STARTUP_H_
