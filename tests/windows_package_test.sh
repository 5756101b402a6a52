#!/bin/sh
# The Windows zip of the build tree $1: the program, the licence and
# README.txt, nothing else; README.txt with CR LF line ends; a 64-bit
# console program that needs no DLL beyond Windows' own.
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

(cd "$build" && cpack -G ZIP -B "$work" >/dev/null)
set -- "$work"/qvd4ren-*-win64.zip
[ -f "$1" ] || fail "no zip"
unzip -q "$1" -d "$work/unpacked"
top=$work/unpacked/$(basename "$1" .zip)

files=$(cd "$top" && find . -type f | sort | tr '\n' ' ')
[ "$files" = "./LICENSE ./README.txt ./qvd4ren.exe " ] || fail "files: $files"

# Every line ends in CR LF, the last one too.
[ "$(tail -c 2 "$top/README.txt" | od -An -c | tr -d ' ')" = '\r\n' ] ||
  fail "README.txt does not end in CR LF"
if tr -d '\r' <"$top/README.txt" | cmp -s - "$top/README.txt"; then
  fail "README.txt has no CR"
fi
[ "$(grep -c "$(printf '\r')\$" "$top/README.txt")" = "$(wc -l <"$top/README.txt")" ] ||
  fail "README.txt has a line without CR LF"

headers=$(x86_64-w64-mingw32-objdump -p "$top/qvd4ren.exe")
echo "$headers" | grep -q 'Magic.*PE32+' || fail "not a 64-bit program"
echo "$headers" | grep -q 'Subsystem.*Windows CUI' || fail "not a console program"
dlls=$(echo "$headers" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
[ "$dlls" = "kernel32.dll msvcrt.dll " ] || fail "needs the DLLs $dlls"
echo "zip: $files; DLLs: $dlls"
