#ifndef QVD4REN_HOST_KEYSTROKE_H_
#define QVD4REN_HOST_KEYSTROKE_H_

namespace qvd4ren {

// On the terminal `fd`: waits a moment, drops the type-ahead, then reads
// one keystroke without echo and with no key raising a signal, so that
// Ctrl-C is just a key. The terminal's settings are put back afterwards,
// also when a hangup or termination signal ends the wait; that signal is
// then raised again.
void WaitForKeystrokeOn(int fd);

}  // namespace qvd4ren

#endif  // QVD4REN_HOST_KEYSTROKE_H_
