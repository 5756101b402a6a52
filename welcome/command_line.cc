#include "welcome/command_line.h"

#include <cstddef>

namespace qvd4ren {

namespace {

enum class Request { kRun, kHelp, kVersion };

// Whether the C string `typed` is `option`, in either case where the
// platform does not heed case. Compared here, as the tool compares its
// other short texts, rather than through the C library.
bool Is(const char* typed, std::string_view option, bool any_case) {
  std::size_t i = 0;
  for (; typed[i] != '\0'; ++i) {
    char c = typed[i];
    if (any_case && c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (i == option.size() || c != option[i]) {
      return false;
    }
  }
  return i == option.size();
}

Request RequestOf(const char* word, const About& about) {
  const bool any_case = about.slash_options;
  if (Is(word, "--help", any_case) || Is(word, "-h", any_case) ||
      (about.slash_options && Is(word, "/?", any_case))) {
    return Request::kHelp;
  }
  if (Is(word, "--version", any_case)) {
    return Request::kVersion;
  }
  return Request::kRun;
}

void WriteLines(Env& env, std::span<const std::string_view> lines,
                const About& about) {
  for (std::string_view line : lines) {
    env.ConsoleWrite(line);
    env.ConsoleWrite(about.line_end);
  }
}

void WriteHelp(Env& env, const About& about) {
  env.ConsoleWrite("Usage: ");
  env.ConsoleWrite(about.name);
  // Views, not C strings, whose length the C library would be asked.
  constexpr std::string_view kSlashForm = " [/? | --version]";
  constexpr std::string_view kDashForm = " [--help | --version]";
  env.ConsoleWrite(about.slash_options ? kSlashForm : kDashForm);
  env.ConsoleWrite(about.line_end);
  constexpr std::string_view kWhat[] = {
      "",
      "Writes the two logon screens of a bulletin-board system for today's",
      "date into the current directory, replacing them: WELCOME.ANS (CP437",
      "with ANSI colours) and WELCOME.MSG (plain text). Run it once a day in",
      "the board's directory. It reads no configuration and ignores any",
      "other argument.",
      ""};
  WriteLines(env, kWhat, about);
  constexpr std::string_view kSlashOptions[] = {
      "  /?, -h, --help  show this text; no file is written",
      "  --version       show the version; no file is written"};
  constexpr std::string_view kDashOptions[] = {
      "  -h, --help  show this text; no file is written",
      "  --version   show the version; no file is written"};
  WriteLines(env, about.slash_options ? kSlashOptions : kDashOptions, about);
  constexpr std::string_view kStatus[] = {
      "",
      "Exit status: 0 when the screens were written, 1 after a failure, which",
      "is reported on standard output.", ""};
  WriteLines(env, kStatus, about);
  env.ConsoleWrite(about.documents);
  env.ConsoleWrite(about.line_end);
}

void WriteVersion(Env& env, const About& about) {
  env.ConsoleWrite(about.name);
  env.ConsoleWrite(" ");
  env.ConsoleWrite(about.version);
  env.ConsoleWrite(" for ");
  env.ConsoleWrite(about.platform);
  env.ConsoleWrite(about.line_end);
}

}  // namespace

void AnswerOptions(Env& env, std::span<const char* const> words,
                   const About& about) {
  // The first word that asks for something decides, as each would end the
  // process at once.
  for (const char* word : words) {
    switch (RequestOf(word, about)) {
      case Request::kHelp:
        WriteHelp(env, about);
        env.Exit(0);
      case Request::kVersion:
        WriteVersion(env, about);
        env.Exit(0);
      case Request::kRun:
        break;
    }
  }
}

}  // namespace qvd4ren
