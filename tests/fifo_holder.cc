// For the end-to-end tests: holds the FIFO NAME as any user who may open it
// can. It opens it for reading, and for writing too where the FIFO's mode
// lets it, then with a byte of its own in it, and splices it into a socket
// that never drains: splice() then sleeps in the socket's write holding
// the pipe's lock, and every open, write and close of the FIFO by anyone
// else sleeps too, where no signal reaches them, until it lets go. Where it
// may only read, it does so once a writer's bytes come.
//
//   qvd4ren_fifo_holder NAME SECONDS
//
// It says "holding" once in place, lets go after SECONDS or at SIGUSR1,
// and then says how many bytes others put into the FIFO: "seen N". It says
// "cannot open" and ends with 1 where it may not open the FIFO at all.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void Stop(int /*signal*/) { g_stop = 1; }

void Say(const char* text) {
  (void)write(STDOUT_FILENO, text, std::strlen(text));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    return 2;
  }
  // Without SA_RESTART, so that either ends the splice.
  struct sigaction stop {};
  stop.sa_handler = Stop;
  sigemptyset(&stop.sa_mask);
  (void)sigaction(SIGUSR1, &stop, nullptr);
  (void)sigaction(SIGALRM, &stop, nullptr);
  alarm(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));

  int own = 1;
  int fifo = open(argv[1], O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fifo < 0 && errno == EACCES) {
    own = 0;
    fifo = open(argv[1], O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  if (fifo < 0) {
    Say("cannot open\n");
    return 1;
  }
  if (own == 1 && write(fifo, "h", 1) != 1) {
    return 3;
  }
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    return 3;
  }
  // Filled, and never read.
  (void)fcntl(sockets[0], F_SETFL, O_NONBLOCK);
  char fill[4096] = {};
  while (write(sockets[0], fill, sizeof fill) > 0) {
  }
  (void)fcntl(sockets[0], F_SETFL, 0);
  (void)fcntl(fifo, F_SETFL, 0);

  Say("holding\n");
  long taken = 0;
  while (g_stop == 0) {
    const ssize_t n = splice(fifo, nullptr, sockets[0], nullptr, 65536, 0);
    if (n > 0) {
      taken += n;
    } else if (n == 0) {
      usleep(1000);  // no writer yet
    } else if (errno != EINTR) {
      return 3;
    }
  }
  int left = 0;
  if (ioctl(fifo, FIONREAD, &left) != 0) {
    return 3;
  }
  std::printf("seen %ld\n", taken + left - own);
  return 0;
}
