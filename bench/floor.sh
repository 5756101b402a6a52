#!/usr/bin/env bash
# Builds the floor: the least program that writes what one run of the tool
# wrote, with the same calls. It writes each console line with one call,
# then creates each file and writes it in 512-byte pieces.
# Usage: floor.sh RUN-DIR OUTPUT
#   RUN-DIR holds the run's console output as `console`, and WELCOME.ANS and
#   WELCOME.MSG; OUTPUT is the program to build.
set -euo pipefail
run=$1
output=$2

# A write of `count` bytes of `file` from `offset` on, as a C statement.
put() {  # fd file offset count
  local bytes
  bytes=$(od -An -v -tx1 -j "$3" -N "$4" "$2" | tr -d ' \n' | sed 's/../\\x&/g')
  printf '  (void)write(%s, "%s", %d);\n' "$1" "$bytes" "$4"
}

source=$output.c
trap 'rm -f "$source"' EXIT
{
  printf '#include <fcntl.h>\n#include <unistd.h>\n\nint main(void) {\n'
  printf '  int fd;\n'
  # One write for each console line, up to and with its line feed.
  length=$(stat -c %s "$run/console")
  offset=0
  for count in $(LC_ALL=C awk '{ print length($0) + 1 }' "$run/console"); do
    ((count <= length - offset)) || count=$((length - offset))
    put 1 "$run/console" "$offset" "$count"
    offset=$((offset + count))
  done
  for name in WELCOME.ANS WELCOME.MSG; do
    printf '  fd = open("%s", O_WRONLY | O_CREAT | O_TRUNC, 0666);\n' "$name"
    length=$(stat -c %s "$run/$name")
    for ((offset = 0; offset < length; offset += 512)); do
      put fd "$run/$name" "$offset" $((length - offset < 512 ? length - offset : 512))
    done
    printf '  close(fd);\n'
  done
  printf '  return 0;\n}\n'
} >"$source"
"${CC:-cc}" -O2 -o "$output" "$source"
