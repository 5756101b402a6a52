#ifndef QVD4REN_HOST_DOS_DOS_ERRORS_H_
#define QVD4REN_HOST_DOS_DOS_ERRORS_H_

#include <cstdint>

#include "host/env.h"
#include "host/host_call.h"

namespace qvd4ren::dos {

// The fault a DOS error code stands for, by what the host call was doing:
// an extended error (int 21h function 59h, DOS 3 and later), or the code a
// failed call leaves in AX, which DOS 2 knows only the first 18 of and
// later versions map onto those.
FileFault FaultFromDosError(HostCall call, std::uint16_t error);

// The fault of a failed create whose error is `error`. DOS refuses the
// entry of a full directory as "access denied" too, which only tells from a
// refusal of the name itself by the name's being still free afterwards:
// `name_taken` says whether it was.
FileFault CreateFault(std::uint16_t error, bool name_taken);

inline constexpr std::uint16_t kAccessDenied = 0x05;

// The extended error of a critical error (int 24h): the code DOS passes to
// the handler, 0 to 20, stands for the extended errors 19 to 39.
std::uint16_t CriticalErrorCode(std::uint8_t critical);

}  // namespace qvd4ren::dos

#endif  // QVD4REN_HOST_DOS_DOS_ERRORS_H_
