#ifndef QVD4REN_TESTS_RAISED_ERROR_H_
#define QVD4REN_TESTS_RAISED_ERROR_H_

// For the unit tests: which run error an action ended the run with, read
// back from the report it left on the double's console.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "host/fake/fake_env.h"

namespace qvd4ren::testing {

// The run errors and their messages, written out here independently of
// the code that reports them.
inline constexpr std::array<std::pair<int, std::string_view>, 15> kRunErrors = {
    {{6, "Overflow"},
     {7, "Out of memory"},
     {14, "Out of string space"},
     {25, "Device fault"},
     {52, "Bad file name or number"},
     {55, "File already open"},
     {57, "Device I/O error"},
     {61, "Disk full"},
     {67, "Too many files"},
     {68, "Device unavailable"},
     {70, "Permission denied"},
     {71, "Disk not ready"},
     {72, "Disk-media error"},
     {75, "Path/File access error"},
     {76, "Path not found"}}};

// Runs `action` on a host whose end throws. The number of the first
// report it writes on `env`'s console: 0 when it writes none (it came
// back, or the run ended normally), -1 for a report of no known message.
// A report must end the run with status 1.
inline int RaisedError(FakeEnv& env, const std::function<void()>& action) {
  const std::size_t start = env.console.size();
  const int status = ExitStatusOf(action);
  const std::string_view written = std::string_view(env.console).substr(start);
  const std::size_t end = written.find(" in module QVD4REN  at address ");
  if (!written.starts_with("\r\n") || end == std::string_view::npos) {
    return 0;
  }
  if (status != 1) return -2;
  const std::string_view message = written.substr(2, end - 2);
  for (const auto& [number, text] : kRunErrors) {
    if (text == message) return number;
  }
  return -1;
}

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_RAISED_ERROR_H_
