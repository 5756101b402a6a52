// For the end-to-end tests of the Windows build: holds a file open the way
// another program on the board would, from the moment it prints "held"
// until its standard input ends.
//
//   qvd4ren_hold_file read|deny-write|write NAME
//
// read: a reader that lets writers in (a node showing the screen);
// deny-write: a reader that keeps writers out; write: a writer that lets
// anyone in, as a second run at the same moment does.
#include <windows.h>

#include <string_view>

int main(int argc, char** argv) {
  if (argc != 3) {
    return 2;
  }
  const std::string_view mode = argv[1];
  DWORD access = GENERIC_READ;
  DWORD share = FILE_SHARE_READ;
  if (mode == "read") {
    share |= FILE_SHARE_WRITE;
  } else if (mode == "write") {
    access = GENERIC_WRITE;
    share |= FILE_SHARE_WRITE;
  } else if (mode != "deny-write") {
    return 2;
  }
  HANDLE file = CreateFileA(argv[2], access, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return 1;
  }
  DWORD count = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "held\n", 5, &count, nullptr);
  char c = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &count, nullptr) !=
             FALSE &&
         count == 1) {
  }
  CloseHandle(file);
  return 0;
}
