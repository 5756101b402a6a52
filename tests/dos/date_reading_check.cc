// A DOS program for the DOSBox tests: the DOS build's reading of date
// fields and date texts, for the Linux build's to be held against. It reads
// records from standard input and writes one line for each:
//   record: 'F' (a field), 'D' (a date text) or 'R' (a date text as a run
//           takes it), the text's length in two bytes, the low one first,
//           and the text;
//   line:   for a field its value, or "overflow"; for a date text the
//           values of its three fields taken by position, and then, when
//           all three read and the year is 1583 or later, its day number;
//           for a date text as a run takes it, its day number, or what a
//           run writes for a date it cannot count, which ends this one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/date2julian.h"
#include "calendar/field_value.h"
#include "host/dos/dos_env.h"
#include "output/line_writer.h"
#include "runtime/dos/dos_calls.h"
#include "runtime/dos/dos_functions.h"

namespace {

using qvd4ren::dos::CallDos;

// Reads `count` bytes of standard input; false at its end.
bool ReadInput(char* into, std::size_t count) {
  while (count > 0) {
    const qvd4ren::dos::Registers read =
        CallDos({.ax = qvd4ren::dos::kRead,
                 .bx = qvd4ren::dos::kStandardInput,
                 .cx = static_cast<std::uint16_t>(count),
                 .dx = qvd4ren::dos::Offset(into)});
    if (read.carry || read.ax == 0) return false;
    into += read.ax;
    count -= read.ax;
  }
  return true;
}

std::string Shown(std::optional<std::int16_t> value) {
  return value ? std::to_string(*value) : std::string("overflow");
}

std::string_view Field(std::string_view date, std::size_t start,
                       std::size_t length) {
  return start < date.size() ? date.substr(start, length) : std::string_view();
}

}  // namespace

int main() {
  qvd4ren::DosEnv env;
  qvd4ren::LineWriter writer(env);
  char head[3];
  while (ReadInput(head, sizeof head)) {
    const auto length = static_cast<std::size_t>(
        static_cast<unsigned char>(head[1]) |
        (static_cast<unsigned>(static_cast<unsigned char>(head[2])) << 8U));
    std::string text(length, '\0');
    if (!ReadInput(text.data(), length)) break;
    std::string line;
    if (head[0] == 'F') {
      line = Shown(qvd4ren::ReadFieldValue(text));
    } else if (head[0] == 'R') {
      const std::string& run_date = text;
      line = std::to_string(qvd4ren::Date2Julian(run_date, writer));
    } else {
      const std::optional<std::int16_t> fields[] = {
          qvd4ren::ReadFieldValue(Field(text, 0, 2)),
          qvd4ren::ReadFieldValue(Field(text, 3, 2)),
          qvd4ren::ReadFieldValue(Field(text, 6, 32767))};
      for (const auto& field : fields) line += Shown(field) + " ";
      if (fields[0] && fields[1] && fields[2] && *fields[2] >= 1583) {
        line += std::to_string(qvd4ren::Date2Julian(text, writer));
      }
    }
    env.ConsoleWrite(line + "\r\n");
  }
  env.Exit(0);
}
