#ifndef QVD4REN_WELCOME_COMMAND_LINE_H_
#define QVD4REN_WELCOME_COMMAND_LINE_H_

#include <span>
#include <string_view>

#include "host/env.h"

namespace qvd4ren {

// What the help and version texts say of this build, in the terms of the
// platform it runs on.
struct About {
  std::string_view name;       // as the Sysop types it
  std::string_view version;    // the release, "1.0.0"
  std::string_view platform;   // what it was built for, "Linux amd64"
  std::string_view documents;  // where to read more
  std::string_view line_end;   // the platform's own
  bool slash_options = false;  // "/?" asks for help, and case is not heeded
};

// Answers the options a Sysop may try first (README, "Chosen on
// purpose"): --help and -h (and /? where the platform's users type that)
// print a short usage, --version the name, version and platform; either
// ends the process with status 0, having touched no file. Returns when no
// word asks for either: every other word is ignored, as a board's event
// line may pass its own.
void AnswerOptions(Env& env, std::span<const char* const> words,
                   const About& about);

}  // namespace qvd4ren

#endif  // QVD4REN_WELCOME_COMMAND_LINE_H_
