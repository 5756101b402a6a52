#ifndef QVD4REN_RUNTIME_DOS_DOS_VERSION_H_
#define QVD4REN_RUNTIME_DOS_DOS_VERSION_H_

#include <cstdint>

namespace qvd4ren::dos {

// What the program can do on the DOS whose version function 30h gives in
// AX, the major version in AL and the minor one in AH.
enum class DosVersionFit {
  kDos1,      // no way to end with a status, or to say why: int 20h at once
  kTooOld,    // DOS 2.0x: "Requires DOS 2.10 or later"
  kRunsOnIt,  // DOS 2.10 and later
};

constexpr DosVersionFit FitOf(std::uint16_t version) {
  const auto major = static_cast<std::uint8_t>(version & 0xFFU);
  const auto minor = static_cast<std::uint8_t>(version >> 8U);
  if (major < 2) return DosVersionFit::kDos1;
  if (major == 2 && minor < 10) return DosVersionFit::kTooOld;
  return DosVersionFit::kRunsOnIt;
}

}  // namespace qvd4ren::dos

#endif  // QVD4REN_RUNTIME_DOS_DOS_VERSION_H_
