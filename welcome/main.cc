#include <cstddef>

#include "output/run.h"
#include "welcome/welcome_run.h"

#if defined(_WIN32)
#include "host/windows/windows_env.h"
using HostEnv = qvd4ren::WindowsEnv;
constexpr std::size_t kTextRoom = qvd4ren::kTextRoom;
#elif defined(QVD4REN_DOS)
#include "host/dos/dos_env.h"
using HostEnv = qvd4ren::DosEnv;
constexpr std::size_t kTextRoom = HostEnv::kTextRoom;
#else
#include "host/posix/posix_env.h"
using HostEnv = qvd4ren::PosixEnv;
constexpr std::size_t kTextRoom = qvd4ren::kTextRoom;
#endif

int main() {
  HostEnv env;
  qvd4ren::Run(env, qvd4ren::WelcomeRun, kTextRoom);
}
