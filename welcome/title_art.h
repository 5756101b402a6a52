#ifndef QVD4REN_WELCOME_TITLE_ART_H_
#define QVD4REN_WELCOME_TITLE_ART_H_

#include "output/line_writer.h"

namespace qvd4ren {

// QUENLOR VASK DEMBREY in shadowed block letters, red, white and blue,
// bold, each word centred: the 18 lines WELCOME.ANS starts with.
void WriteTitleArt(LineWriter& out);

}  // namespace qvd4ren

#endif  // QVD4REN_WELCOME_TITLE_ART_H_
