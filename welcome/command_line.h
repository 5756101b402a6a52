#ifndef QVD4REN_WELCOME_COMMAND_LINE_H_
#define QVD4REN_WELCOME_COMMAND_LINE_H_

#include <optional>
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
  // "/?" asks for help and "/DATE" gives the date, and case is not heeded.
  bool slash_options = false;
};

// Answers the options a Sysop may try first (docs/chosen-on-purpose.md). --help
// and -h (and /? where the platform's users type that) print a short usage,
// --version the name, version and platform; either ends the process, having
// touched no file, with status 0, or with 1 and a message on standard error
// when its text could not be written. Either wins over a date. --date
// MM-DD-YYYY or --date=MM-DD-YYYY (and /DATE MM-DD-YYYY or /DATE:MM-DD-YYYY
// where slash options are read) names the day to write the screens of; a value
// that is no such day, or none, ends the process with status 2 and a line on
// standard error that gives the form, having touched no file. Otherwise
// returns: with the day named, the last one if several are, or empty for
// today's. Every other word is ignored, as a board's event line may pass its
// own.
std::optional<LocalDate> AnswerOptions(Env& env,
                                       std::span<const char* const> words,
                                       const About& about);

}  // namespace qvd4ren

#endif  // QVD4REN_WELCOME_COMMAND_LINE_H_
