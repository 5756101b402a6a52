/*
 * Chooses the host class, the memory figure and the program's facts for one platform at compile
 * time, then hands the words after the program's name to RunProgram. Each branch must define
 * HostEnv, kTextMemory and kAbout, because main uses all three without a platform test of its own.
 * RunProgram does not return, so main has no status to give.
 */
#include <cstddef>
#include <span>

#include "output/startup_checks.h"
#include "welcome/command_line.h"
#include "welcome/program.h"

#if defined(_WIN32)
#include "host/windows/windows_env.h"
using HostEnv = qvd4ren::WindowsEnv;
constexpr std::size_t kTextMemory = qvd4ren::kTextMemory;
// _WIN32 is defined for 64-bit Windows builds too, so this branch serves both and _WIN64 only
// chooses the platform's name.
constexpr qvd4ren::About kAbout = {
    .name = "qvd4ren",
    .version = QVD4REN_VERSION,
#if defined(_WIN64)
    .platform = "64-bit Windows",
#else
    .platform = "32-bit Windows",
#endif
    .documents = "More in README.txt, which comes with qvd4ren.exe.",
    .line_end = "\r\n",
    .slash_options = true};
#elif defined(QVD4REN_DOS)
#include "host/dos/dos_env.h"
using HostEnv = qvd4ren::DosEnv;
constexpr std::size_t kTextMemory = HostEnv::kTextMemory;
constexpr qvd4ren::About kAbout = {
    .name = "QVD4REN",
    .version = QVD4REN_VERSION,
    .platform = "DOS",
    .documents = "More in README.TXT, which comes with QVD4REN.COM.",
    .line_end = "\r\n",
    .slash_options = true};
#else
#include "host/linux/linux_env.h"
using HostEnv = qvd4ren::LinuxEnv;
constexpr std::size_t kTextMemory = qvd4ren::kTextMemory;
constexpr qvd4ren::About kAbout = {.name = "qvd4ren",
                                   .version = QVD4REN_VERSION,
// Debian's names, as the packages have them.
#if defined(__x86_64__)
                                   .platform = "Linux amd64",
#elif defined(__aarch64__)
                                   .platform = "Linux arm64",
#elif defined(__arm__)
                                   .platform = "Linux armhf",
#elif defined(__i386__)
                                   .platform = "Linux i386",
#else
                                   .platform = "Linux",
#endif
                                   .documents = "The manual: man qvd4ren",
                                   .line_end = "\n",
                                   .slash_options = false};
#endif

int main(int argc, char* argv[]) {
  HostEnv env;
  // The words after the program's name; a program may be started with none
  // at all, not even its name.
  const auto words = argc > 0 ? static_cast<std::size_t>(argc - 1) : 0U;
  // With argc 3 the span is two words from argv + 1. With argc 0 it is empty and starts at argv
  // itself, as argc - 1 would turn into a huge size.
  qvd4ren::RunProgram(
      env, std::span<const char* const>(argv + (argc > 0 ? 1 : 0), words),
      kAbout, kTextMemory);
}
