#ifndef QVD4REN_HOST_LINUX_ENDING_SIGNALS_H_
#define QVD4REN_HOST_LINUX_ENDING_SIGNALS_H_

#include <csignal>
#include <cstdint>

namespace qvd4ren {

// Signals as bits, signal n at bit n - 1: Linux numbers them from 1 to 64.
// A set of numbers the loops over the signals can ask without a call of the
// C library, each of which is one more symbol to bind at every start.
using SignalBits = std::uint64_t;
static_assert(NSIG - 1 <= 64);

constexpr SignalBits BitOf(int signal) {
  return SignalBits{1} << static_cast<unsigned>(signal - 1);
}
constexpr bool Has(SignalBits signals, int signal) {
  return (signals & BitOf(signal)) != 0;
}

// The same signals as a set for the system's calls.
sigset_t SignalSet(SignalBits signals);

// The signals whose default action ends the process, with or without a
// core dump, or stops it; all but SIGKILL and SIGSTOP, which nothing can
// catch.
SignalBits EndingOrStoppingSignals();

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_LINUX_ENDING_SIGNALS_H_
