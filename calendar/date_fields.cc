/*
 * Cuts a date text into fields by fixed positions and reads each as a 16-bit number. The three
 * public functions differ only in the position and length they give to Field; Read then turns an
 * unreadable field into the end of the run.
 */
#include "calendar/date_fields.h"

#include "calendar/field_value.h"
#include "output/fatal_error.h"
#include "output/run_error.h"

namespace qvd4ren {

namespace {

// At most `length` characters from the 1-based `position`.
std::string_view Field(std::string_view date, std::size_t position,
                       std::size_t length) {
  // substr throws when its start lies beyond the end, as for the day of "06".
  if (position > date.size()) {
    return {};
  }
  return date.substr(position - 1, length);
}

std::int16_t Read(std::string_view field, LineWriter& writer,
                  const Where& where) {
  const std::optional<std::int16_t> value = ReadFieldValue(field);
  if (!value) {
    Raise(writer, kOverflow, where);
  }
  // Relies on Raise not returning, since the value is empty then.
  return *value;
}

}  // namespace

std::int16_t DateMonth(std::string_view date, LineWriter& writer,
                       const Where& where) {
  return Read(Field(date, 1, 2), writer, where);
}

std::int16_t DateDay(std::string_view date, LineWriter& writer,
                     const Where& where) {
  return Read(Field(date, 4, 2), writer, where);
}

std::int16_t DateYear(std::string_view date, LineWriter& writer,
                      const Where& where) {
  // The length takes in the rest of the text, so a sign or a fifth digit counts.
  return Read(Field(date, 7, 32767), writer, where);
}

}  // namespace qvd4ren
