#!/bin/sh
# The Windows zip of the build tree $1: the program, the licence and
# README.txt, nothing else; README.txt with CR LF line ends, naming the
# Windows the program needs, which its header names too; a console program
# of the zip's kind (win64, win32) that needs no DLL beyond Windows' own.
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

(cd "$build" && cpack -G ZIP -B "$work" >/dev/null)
set -- "$work"/qvd4ren-*-win*.zip
[ "$#" = 1 ] && [ -f "$1" ] || fail "not one zip: $*"
case $1 in
*-win64.zip) magic='(PE32+)' runs_on='64-bit Windows, Vista or later' ;;
*-win32.zip) magic='(PE32)' runs_on='Windows Vista or later, 32-bit or 64-bit' ;;
*) fail "a zip of no known kind: $1" ;;
esac
unzip -q "$1" -d "$work/unpacked"
top=$work/unpacked/$(basename "$1" .zip)

files=$(cd "$top" && find . -type f | sort | tr '\n' ' ')
[ "$files" = "./LICENSE ./README.txt ./qvd4ren.exe " ] || fail "files: $files"

# Every line ends in CR LF, the last one too.
[ "$(tail -c 2 "$top/README.txt" | od -An -c | tr -d ' ')" = '\r\n' ] ||
  fail "README.txt does not end in CR LF"
[ "$(grep -c "$(printf '\r')\$" "$top/README.txt")" = "$(wc -l <"$top/README.txt")" ] ||
  fail "README.txt has a line without CR LF"

tr -d '\r' <"$top/README.txt" | tr '\n' ' ' | grep -q "It runs on $runs_on," ||
  fail "README.txt does not say it runs on $runs_on"

headers=$(x86_64-w64-mingw32-objdump -p "$top/qvd4ren.exe")
echo "$headers" | grep -qF "$magic" || fail "not a $magic program"
echo "$headers" | grep -q 'Subsystem.*Windows CUI' || fail "not a console program"
# Vista is 6.0.
for field in MajorOSystemVersion MajorSubsystemVersion; do
  echo "$headers" | grep -qE "^$field[[:space:]]+6\$" || fail "$field is not 6"
done
for field in MinorOSystemVersion MinorSubsystemVersion; do
  echo "$headers" | grep -qE "^$field[[:space:]]+0\$" || fail "$field is not 0"
done
dlls=$(echo "$headers" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
[ "$dlls" = "kernel32.dll msvcrt.dll " ] || fail "needs the DLLs $dlls"
echo "$(basename "$1"): $files; $magic for Windows 6.0; DLLs: $dlls"
