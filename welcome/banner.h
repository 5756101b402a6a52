#ifndef QVD4REN_WELCOME_BANNER_H_
#define QVD4REN_WELCOME_BANNER_H_

#include "output/line_writer.h"

namespace qvd4ren {

// The twelve console lines every run starts with.
void WriteConsoleBanner(LineWriter& out);

// The three lines WELCOME.MSG starts with on a normal date.
void WritePlainHeader(LineWriter& out);

}  // namespace qvd4ren

#endif  // QVD4REN_WELCOME_BANNER_H_
