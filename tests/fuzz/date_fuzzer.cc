// Any bytes as a date text: each field reads as the C library reads it, and
// Date2Julian gives the day number of the fields, or stops at the year
// floor, or ends the run with Overflow; nothing else. A text the date
// option takes names a day whose own text it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "calendar/date2julian.h"
#include "calendar/date_fields.h"
#include "calendar/date_of_text.h"
#include "calendar/date_today.h"
#include "calendar/field_value.h"
#include "host/fake/fake_env.h"
#include "tests/library_field_reading.h"

namespace {

void Check(bool promise) {
  if (!promise) std::abort();
}

// The formula in exact arithmetic, to hold the fixed-width one to.
std::int64_t ExactDayNumber(std::int64_t m, std::int64_t d, std::int64_t y) {
  if (m > 2) {
    m -= 3;
  } else {
    m += 9;
    y -= 1;
  }
  const std::int64_t c = y / 100;
  const std::int64_t a = y % 100;
  return 146097 * c / 4 + 1461 * a / 4 + (153 * m + 2) / 5 + d + 1721119;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace qvd4ren;
  const std::string_view date(reinterpret_cast<const char*>(data), size);
  const std::string_view fields[] = {
      date.substr(0, 2), date.size() > 3 ? date.substr(3, 2) : "",
      date.size() > 6 ? date.substr(6, 32767) : ""};
  for (std::string_view field : fields) {
    Check(ReadFieldValue(field) == testing::LibraryFieldReading(field));
  }
  if (const std::optional<LocalDate> day = DateOfText(date)) {
    Check(DateText(*day) == date);
  }
  FakeEnv env;
  LineWriter writer(env);
  try {
    const std::int32_t number = Date2Julian(date, writer);
    const std::int16_t year = DateYear(date, writer);
    Check(year >= 1583);
    Check(number ==
          ExactDayNumber(DateMonth(date, writer), DateDay(date, writer), year));
    Check(number >= 2298923 && number <= 13692056);
    Check(env.console.empty());
  } catch (const ExitCalled& exit) {
    if (exit.status == 0) {
      Check(env.console == "Date2Julian:  Year is less than 1583\r\n");
      Check(*ReadFieldValue(fields[2]) < 1583);
    } else {
      Check(exit.status == 1);
      Check(env.console.starts_with("\r\nOverflow in module QVD4REN  at "));
    }
  }
  return 0;
}
