#!/bin/sh
# The DOS zip of the build tree $1: the program, the licence and README.TXT
# at its top, nothing else; the texts in CP437 (here ASCII) with CR LF
# lines, none as wide as the screen; the program a .COM that fits its
# segment.
set -eu
build=$1
. "$(dirname "$0")/scratch.sh"
work=$(scratch_place)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

(cd "$build" && cpack -G ZIP -B "$work" >/dev/null)
set -- "$work"/qvd4ren-*-dos.zip
[ -f "$1" ] || fail "no zip"
unzip -q "$1" -d "$work/unpacked"
top=$work/unpacked

files=$(cd "$top" && find . | sort | tr '\n' ' ')
[ "$files" = ". ./LICENSE ./QVD4REN.COM ./README.TXT " ] || fail "files: $files"

for text in LICENSE README.TXT; do
  file=$top/$text
  [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] ||
    fail "$text does not end in CR LF"
  [ "$(grep -c "$(printf '\r')\$" "$file")" = "$(wc -l <"$file")" ] ||
    fail "$text has a line without CR LF"
  # A line of 80 characters wraps, on a screen of 80 columns, into an
  # empty one.
  wide=$(tr -d '\r' <"$file" | awk 'length($0) >= 80')
  [ -z "$wide" ] || fail "$text has lines of 80 columns or more: $wide"
  # Printable ASCII, which CP437 shares, tabs and line ends only.
  if LC_ALL=C grep -q "$(printf '[^\t\r -~]')" "$file"; then
    fail "$text has bytes other than printable ASCII"
  fi
done

program=$top/QVD4REN.COM
cmp -s "$program" "$build/QVD4REN.COM" || fail "not the build's program"
size=$(wc -c <"$program")
# Loaded at 100h in one segment of 64 KB, below the limit of the memory
# budget, which leaves memory for the heap and the stack.
limit=$(nm "$build/qvd4ren.elf" | sed -n 's/^\([0-9a-f]*\) . qvd4ren_data_limit$/\1/p')
[ -n "$limit" ] || fail "no limit in $build/qvd4ren.elf"
[ "$size" -le $((0x$limit - 0x100)) ] || fail "QVD4REN.COM has $size bytes"
echo "zip: $files; QVD4REN.COM: $size bytes"
