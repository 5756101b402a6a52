#include "calendar/date_fields.h"

#include "calendar/field_value.h"

namespace qvd4ren {

namespace {

// At most `length` characters from the 1-based `position`.
std::string_view Field(std::string_view date, std::size_t position,
                       std::size_t length) {
  if (position > date.size()) {
    return {};
  }
  return date.substr(position - 1, length);
}

}  // namespace

std::int16_t DateMonth(std::string_view date, const Where& where) {
  return ReadFieldValue(Field(date, 1, 2), where);
}

std::int16_t DateDay(std::string_view date, const Where& where) {
  return ReadFieldValue(Field(date, 4, 2), where);
}

std::int16_t DateYear(std::string_view date, const Where& where) {
  return ReadFieldValue(Field(date, 7, 32767), where);
}

}  // namespace qvd4ren
