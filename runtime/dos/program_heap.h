#ifndef QVD4REN_RUNTIME_DOS_PROGRAM_HEAP_H_
#define QVD4REN_RUNTIME_DOS_PROGRAM_HEAP_H_

#include "runtime/dos/heap.h"

namespace qvd4ren::dos {

// The heap of operator new and malloc, set up by the start-up code.
Heap& ProgramHeap();

}  // namespace qvd4ren::dos

#endif  // QVD4REN_RUNTIME_DOS_PROGRAM_HEAP_H_
