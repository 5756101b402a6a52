#ifndef QVD4REN_TESTS_TEST_ABOUTS_H_
#define QVD4REN_TESTS_TEST_ABOUTS_H_

#include "welcome/command_line.h"

namespace qvd4ren::testing {

// What the tests run the program as on each kind of system. The version is
// not any real one, so that a text taken from the build cannot pass for one
// written in a test.
constexpr About kPosixAbout = {.name = "qvd4ren",
                               .version = "9.8.7",
                               .platform = "Linux amd64",
                               .documents = "The manual: man qvd4ren",
                               .line_end = "\n",
                               .slash_options = false};
constexpr About kWindowsAbout = {.name = "qvd4ren",
                                 .version = "9.8.7",
                                 .platform = "64-bit Windows",
                                 .documents = "More in README.txt.",
                                 .line_end = "\r\n",
                                 .slash_options = true};
constexpr About kDosAbout = {.name = "QVD4REN",
                             .version = "9.8.7",
                             .platform = "DOS",
                             .documents = "More in README.TXT.",
                             .line_end = "\r\n",
                             .slash_options = true};

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_TEST_ABOUTS_H_
