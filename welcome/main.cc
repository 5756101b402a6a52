#include "output/run.h"
#include "welcome/welcome_run.h"

#if defined(_WIN32)
#include "host/windows/windows_env.h"
using HostEnv = qvd4ren::WindowsEnv;
#elif defined(QVD4REN_DOS)
#include "host/dos/dos_env.h"
using HostEnv = qvd4ren::DosEnv;
#else
#include "host/posix/posix_env.h"
using HostEnv = qvd4ren::PosixEnv;
#endif

int main() {
  HostEnv env;
  qvd4ren::Run(env, qvd4ren::WelcomeRun);
}
