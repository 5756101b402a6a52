#ifndef QVD4REN_RUNTIME_DOS_MEMORY_BUDGET_H_
#define QVD4REN_RUNTIME_DOS_MEMORY_BUDGET_H_

// The DOS program's one 64 KB segment: the program segment prefix, the
// code and data from 100h, the heap above them and the stack at the top,
// where DOS starts it. Read by the C++ code and, through the preprocessor,
// by the linker script (com.ld), so in numbers the preprocessor knows.

// The end of the code and data at most, which the linker holds the
// program to: the rest of the segment is the stack's and the heap's, with
// memory to spare for a DOS that gives the program less than all of it.
#define QVD4REN_DOS_DATA_LIMIT 0xC000

// The stack's size: a run goes about 2.2 KB deep.
#define QVD4REN_DOS_STACK_SIZE 0x1800

// The least heap a run can start with: a whole run takes about 1.1 KB at
// most, for its two file records and its texts.
#define QVD4REN_DOS_LEAST_HEAP 0x1000

#define QVD4REN_DOS_SEGMENT_END 0x10000

#if QVD4REN_DOS_DATA_LIMIT + QVD4REN_DOS_STACK_SIZE + QVD4REN_DOS_LEAST_HEAP > \
    QVD4REN_DOS_SEGMENT_END
#error "the segment cannot hold the code and data, the stack and the heap"
#endif

#ifdef __cplusplus
#include <cstddef>

namespace qvd4ren::dos {

inline constexpr std::size_t kStackSize = QVD4REN_DOS_STACK_SIZE;
inline constexpr std::size_t kLeastHeap = QVD4REN_DOS_LEAST_HEAP;

}  // namespace qvd4ren::dos
#endif

#endif  // QVD4REN_RUNTIME_DOS_MEMORY_BUDGET_H_
