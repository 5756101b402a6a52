#!/bin/sh
# Every file that the README's "On purpose unlike the original" names
# points back there, so that no one working from the original's behaviour
# takes what it does for a fault to mend.
set -eu
source=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "$*" >&2; exit 1; }
section=$(sed -n '/^## On purpose unlike the original$/,/^## /p' "$source/README.md")
files=$(printf '%s\n' "$section" | grep -o '`[a-z_/]*\.[a-zS]*`' | tr -d '`' | sort -u)
[ -n "$files" ] || fail "the README's section names no file"
for file in $files; do
  [ -f "$source/$file" ] || fail "the README names $file, which is not there"
  tr -s ' \n' '  ' <"$source/$file" | sed 's|// ||g' |
    grep -qF 'README, "On purpose unlike the original"' ||
    fail "$file does not point to the README's \"On purpose unlike the original\""
done
echo "each of $(echo "$files" | wc -l) files points to the README:" $files
