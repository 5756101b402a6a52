#include "host/posix_env.h"
#include "output/run.h"
#include "welcome/welcome_run.h"

int main() {
  qvd4ren::PosixEnv env;
  qvd4ren::Run(env, qvd4ren::WelcomeRun);
}
