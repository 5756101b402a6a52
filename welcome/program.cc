#include "welcome/program.h"

#include <optional>

#include "output/run.h"
#include "welcome/given_day_env.h"
#include "welcome/welcome_run.h"

namespace qvd4ren {

void RunProgram(Env& host, std::span<const char* const> words,
                const About& about, std::size_t text_memory) {
  const std::optional<LocalDate> day = AnswerOptions(host, words, about);
  if (day) {
    // A day named is what the clock reads for the run, and nothing else
    // changes (docs/chosen-on-purpose.md).
    GivenDayEnv env(host, *day);
    Run(env, WelcomeRun, text_memory);
  }
  Run(host, WelcomeRun, text_memory);
}

}  // namespace qvd4ren
