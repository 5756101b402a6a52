#!/bin/sh
# The Windows zip of the build tree $1: the program, the licence, README.txt
# and the task for the Task Scheduler, nothing else; the licence and
# README.txt with CR LF line ends and no line as wide as a console, so
# that Notepad, type and more show them as they are, README.txt naming the
# Windows the program needs, which its header names too, and a daily event
# that changes to the board's directory first; the task in UTF-16, as
# Windows writes one, changing to the board's directory first, and taken
# by wine's schtasks with its catching up of a missed run (wine keeps no
# command of a task); a console program of the zip's kind (win64, win32)
# that needs no DLL beyond Windows' own.
# Usage: windows_package_test.sh BUILD-DIR WINE-LOADER WINE-PREFIX
set -eu
build=$1
loader=$2
prefix=$3
. "$(dirname "$0")/scratch.sh"
work=$(scratch_place)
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
[ "$files" = "./LICENSE ./README.txt ./qvd4ren-task.xml ./qvd4ren.exe " ] ||
  fail "files: $files"

for text in LICENSE README.txt; do
  # Every line ends in CR LF, the last one too.
  [ "$(tail -c 2 "$top/$text" | od -An -c | tr -d ' ')" = '\r\n' ] ||
    fail "$text does not end in CR LF"
  [ "$(grep -c "$(printf '\r')\$" "$top/$text")" = "$(wc -l <"$top/$text")" ] ||
    fail "$text has a line without CR LF"
  # A line of 80 characters wraps, on a console of 80 columns, into an
  # empty one.
  wide=$(tr -d '\r' <"$top/$text" | awk 'length($0) >= 80')
  [ -z "$wide" ] || fail "$text has lines of 80 columns or more: $wide"
done
readme=$(tr -d '\r' <"$top/README.txt" | tr '\n' ' ' | tr -s ' ')
printf "%s\n" "$readme" |
  grep -qF 'schtasks /Create /TN qvd4ren /XML C:\BBS\qvd4ren-task.xml /F' ||
  fail "README.txt does not create the task from its file"

# Every daily run changes to the board's directory first, and runs only
# if that worked.
daily='cd /d C:\BBS\TEXT && C:\BBS\qvd4ren.exe > C:\BBS\qvd4ren.log'
printf "%s\n" "$readme" | grep -qF "$daily" ||
  fail "README.txt's daily event does not change to the board's directory"
arguments='<Arguments>/c cd /d C:\BBS\TEXT &amp;&amp; C:\BBS\qvd4ren.exe &gt; C:\BBS\qvd4ren.log</Arguments>'

task=$top/qvd4ren-task.xml
[ "$(head -c 2 "$task" | od -An -tx1 | tr -d ' ')" = fffe ] ||
  fail "the task is not UTF-16 with its byte order mark"
iconv -f UTF-16 -t UTF-8 "$task" | grep -q '<StartWhenAvailable>true<' ||
  fail "the task does not catch up a missed run"
iconv -f UTF-16 -t UTF-8 "$task" | grep -qF "$arguments" ||
  fail "the task does not change to the board's directory first"
# wine's Task Scheduler reads it as Windows' does, and keeps the settings.
cp "$task" "$prefix/drive_c/qvd4ren-task.xml"
# Without address-space randomisation (see tests/wine_run.sh).
WINEPREFIX=$prefix WINEDEBUG=-all setarch -R "$loader" schtasks /Create \
  /TN qvd4ren-package-test /XML 'C:\qvd4ren-task.xml' /F >/dev/null ||
  fail "schtasks does not take the task"
registered=$prefix/drive_c/windows/system32/tasks/qvd4ren-package-test
grep -q '<StartWhenAvailable>true<' "$registered" ||
  fail "the task registered does not catch up a missed run"
rm -f "$registered" "$prefix/drive_c/qvd4ren-task.xml"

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
echo "$(basename "$1"): $files; $magic for Windows 6.0; DLLs: $dlls;" \
  "the task taken by schtasks"
