#include "output/fatal_error.h"

#include <cstdint>

namespace qvd4ren {

namespace {

void Append(FatalReportText& report, std::string_view piece) {
  for (char c : piece) {
    if (report.size < report.bytes.size()) report.bytes[report.size++] = c;
  }
}

void AppendHex4(FatalReportText& report, std::uint16_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  const unsigned bits = value;
  for (unsigned shift = 16; shift > 0;) {
    shift -= 4;
    Append(report, kDigits.substr((bits >> shift) & 0xFU, 1));
  }
}

void KeyPrompt(Env& env) {
  env.ConsoleWrite("\r\nHit any key to return to system");
  env.WaitForKeystroke();
  env.ConsoleWrite("\r\n");
}

}  // namespace

FatalReportText FatalReport(const RunError& error) {
  const FailureLocation at = error.location;
  FatalReportText report;
  for (std::string_view piece :
       {std::string_view("\r\n"), ErrorMessage(error.number),
        std::string_view(" in "), std::string_view("module "),
        std::string_view("QVD4REN "), std::string_view(" at address ")}) {
    Append(report, piece);
  }
  AppendHex4(report, at.unit);
  Append(report, ":");
  AppendHex4(report, at.offset);
  Append(report, "\r\n");
  return report;
}

void FatalError(LineWriter& writer, const RunError& error) {
  Env& env = writer.env();
  writer.AbandonLine();
  // A character at a time, as the report must get out even when nothing
  // else does.
  const FatalReportText report = FatalReport(error);
  for (char c : report.text()) {
    env.ConsoleWrite(std::string_view(&c, 1));
  }
  // Comes back only when every file closed well: a failing one has been
  // reported by now, and that report ended the run.
  writer.CloseAllChannelsAfterFailure();
  if (writer.interactive()) {
    KeyPrompt(env);
  }
  // 1, not 0, so that a daily job can tell a failed run from a good one
  // (docs/chosen-on-purpose.md).
  env.Exit(1);
}

void Raise(LineWriter& writer, int number, const Where& where) {
  FatalError(writer, {number, LocationOf(where)});
}

}  // namespace qvd4ren
