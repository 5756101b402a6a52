#ifndef QVD4REN_HOST_DOS_SYSTEM_SETTINGS_H_
#define QVD4REN_HOST_DOS_SYSTEM_SETTINGS_H_

// DOS's own settings that the run changes for its duration, and puts back
// at its every end.
namespace qvd4ren::dos {

// Saves the break setting and switches break checking off; if standard
// output is the console, switches it to raw mode, in which DOS does not
// look for a break at every character written. The program's end
// (EndProgram) puts both back.
void QuietenBreak();

}  // namespace qvd4ren::dos

#endif  // QVD4REN_HOST_DOS_SYSTEM_SETTINGS_H_
