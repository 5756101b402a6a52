#include "host/linux/local_date.h"

#include <cstdint>

namespace qvd4ren {

std::optional<LocalDate> LocalDateOf(const std::tm& local) {
  if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 ||
      local.tm_mday > 31) {
    return std::nullopt;
  }
  // In 64 bits, as tm_year counts from 1900 and may be as large as an int.
  return LocalDate{std::int64_t{local.tm_year} + 1900, local.tm_mon + 1,
                   local.tm_mday};
}

}  // namespace qvd4ren
