#include "welcome/command_line.h"

#include <cstddef>

#include "calendar/date_of_text.h"

namespace qvd4ren {

namespace {

enum class Request { kRun, kHelp, kVersion };

// What follows `prefix` in the C string `typed`, compared in either case
// where the platform does not heed case; nullptr when `typed` does not
// start with it. Compared here, as the tool compares its other short
// texts, rather than through the C library.
const char* After(const char* typed, std::string_view prefix, bool any_case) {
  for (const char expected : prefix) {
    char c = *typed;
    if (any_case && c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (c != expected) {
      return nullptr;  // also where `typed` ends first
    }
    ++typed;
  }
  return typed;
}

// Whether the C string `typed` is `option`.
bool Is(const char* typed, std::string_view option, bool any_case) {
  const char* rest = After(typed, option, any_case);
  return rest != nullptr && *rest == '\0';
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

// How a word gives the date: not at all; as the option alone, the value
// being the next word; or as the option with its value joined to it.
struct DateWord {
  enum class Kind { kNone, kAlone, kJoined } kind = Kind::kNone;
  const char* value = nullptr;  // where joined
};

DateWord DateWordOf(const char* word, const About& about) {
  const bool any_case = about.slash_options;
  using Kind = DateWord::Kind;
  if (Is(word, "--date", any_case) ||
      (about.slash_options && Is(word, "/date", any_case))) {
    return {Kind::kAlone};
  }
  if (const char* value = After(word, "--date=", any_case)) {
    return {Kind::kJoined, value};
  }
  if (about.slash_options) {
    if (const char* value = After(word, "/date:", any_case)) {
      return {Kind::kJoined, value};
    }
  }
  return {};
}

// The length of a date text, mm-dd-yyyy.
constexpr std::size_t kDateTextLength = 10;

// The C string `text` as a view of at most `most` characters, counted here
// rather than by the C library.
std::string_view Leading(const char* text, std::size_t most) {
  std::size_t length = 0;
  while (length < most && text[length] != '\0') {
    ++length;
  }
  return {text, length};
}

// Writes to standard output, and remembers whether every byte was taken.
class AnswerText {
 public:
  AnswerText(Env& env, const About& about) : env_(env), about_(about) {}

  void Write(std::string_view bytes) {
    if (written_) {
      written_ = env_.ConsoleWrite(bytes);
    }
  }
  void WriteLine(std::string_view line) {
    Write(line);
    Write(about_.line_end);
  }
  void WriteLines(std::span<const std::string_view> lines) {
    for (std::string_view line : lines) {
      WriteLine(line);
    }
  }

  // Ends the process: status 0 when the whole text was written; else 1, as
  // a text that cannot be read has failed, and a message.
  [[noreturn]] void End() {
    if (!written_) {
      env_.ErrorWrite(about_.name);
      env_.ErrorWrite(": cannot write to standard output");
      env_.ErrorWrite(about_.line_end);
      env_.Exit(1);
    }
    env_.Exit(0);
  }

 private:
  Env& env_;
  const About& about_;
  bool written_ = true;
};

// Views, not C strings, whose length the C library would be asked.
void WriteHelp(AnswerText& text, const About& about) {
  text.Write("Usage: ");
  text.Write(about.name);
  constexpr std::string_view kSlashForm =
      " [/? | -h | --help | --version] [/DATE | --date MM-DD-YYYY]";
  constexpr std::string_view kDashForm =
      " [-h | --help | --version] [--date MM-DD-YYYY]";
  text.WriteLine(about.slash_options ? kSlashForm : kDashForm);
  constexpr std::string_view kWhat[] = {
      "",
      "Writes the two logon screens of a bulletin-board system for today's",
      "date into the current directory, replacing them: WELCOME.ANS (CP437",
      "with ANSI colours) and WELCOME.MSG (plain text). Run it once a day in",
      "the board's directory. It reads no configuration and ignores any",
      "other argument.",
      ""};
  text.WriteLines(kWhat);
  constexpr std::string_view kSlashOptions[] = {
      "  /?, -h, --help     show this text; no file is written",
      "  --version          show the version; no file is written",
      "  /DATE MM-DD-YYYY   write the screens of that day, not today's; try",
      "  --date MM-DD-YYYY  it in an empty directory, not the board's"};
  constexpr std::string_view kDashOptions[] = {
      "  -h, --help         show this text; no file is written",
      "  --version          show the version; no file is written",
      "  --date MM-DD-YYYY  write the screens of that day, not today's; try",
      "                     it in an empty directory, not the board's"};
  text.WriteLines(about.slash_options ? kSlashOptions : kDashOptions);
  constexpr std::string_view kStatus[] = {
      "",
      "Exit status: 0 when the screens were written; 1 after a failure, which",
      "is reported on standard output; 2 when the date given is not a day in",
      "the form MM-DD-YYYY, which is said on standard error.", ""};
  text.WriteLines(kStatus);
  text.WriteLine(about.documents);
}

void WriteVersion(AnswerText& text, const About& about) {
  text.Write(about.name);
  text.Write(" ");
  text.Write(about.version);
  text.Write(" for ");
  text.WriteLine(about.platform);
}

// Ends the process for a date option without a day: the form it takes, on
// standard error, and status 2, as for any misuse of a command line.
[[noreturn]] void RefuseDate(Env& env, const About& about) {
  constexpr std::string_view kSlashForm =
      ": /DATE and --date take a day as MM-DD-YYYY, such as 06-04-1994";
  constexpr std::string_view kDashForm =
      ": --date takes a day as MM-DD-YYYY, such as 06-04-1994";
  env.ErrorWrite(about.name);
  env.ErrorWrite(about.slash_options ? kSlashForm : kDashForm);
  env.ErrorWrite(about.line_end);
  env.Exit(2);
}

}  // namespace

std::optional<LocalDate> AnswerOptions(Env& env,
                                       std::span<const char* const> words,
                                       const About& about) {
  // The first word that asks for a text decides, wherever it stands.
  for (const char* word : words) {
    const Request request = RequestOf(word, about);
    if (request != Request::kRun) {
      AnswerText text(env, about);
      if (request == Request::kHelp) {
        WriteHelp(text, about);
      } else {
        WriteVersion(text, about);
      }
      text.End();
    }
  }
  std::optional<LocalDate> day;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const DateWord date = DateWordOf(words[i], about);
    if (date.kind == DateWord::Kind::kNone) {
      continue;
    }
    const char* value = date.value;
    if (date.kind == DateWord::Kind::kAlone) {
      // The next word, whatever it is.
      if (++i == words.size()) {
        RefuseDate(env, about);
      }
      value = words[i];
    }
    // A character more than a date text has tells a longer value.
    day = DateOfText(Leading(value, kDateTextLength + 1));
    if (!day) {
      RefuseDate(env, about);
    }
  }
  return day;
}

}  // namespace qvd4ren
