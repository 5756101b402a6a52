#ifndef QVD4REN_HOST_LINUX_KEYSTROKE_H_
#define QVD4REN_HOST_LINUX_KEYSTROKE_H_

namespace qvd4ren {

// On the terminal `fd`, in one-key mode from the start (no echo, no key
// raising a signal, so that Ctrl-C is just a key): waits a moment, drops
// the type-ahead, then reads one keystroke with all the bytes it sends,
// also from a terminal left non-blocking, whose flags stay as they are.
// The terminal's settings are put back afterwards, and also before any
// signal whose default action ends or stops the process takes that
// action; on going on after a stop, one-key mode is taken again. A signal
// that is ignored or caught elsewhere keeps that treatment.
void WaitForKeystrokeOn(int fd);

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_LINUX_KEYSTROKE_H_
