#!/bin/sh
# Every file that docs/chosen-on-purpose.md names points back there, so
# that no one takes what it does for a fault to mend.
set -eu
source=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "$*" >&2; exit 1; }
list=docs/chosen-on-purpose.md
files=$(grep -o '`[a-z_/]*\.[a-zS]*`' "$source/$list" | tr -d '`' | sort -u)
[ -n "$files" ] || fail "$list names no file"
for file in $files; do
  [ -f "$source/$file" ] || fail "$list names $file, which is not there"
  tr -s ' \n' '  ' <"$source/$file" | sed 's|// ||g' | grep -qF "$list" ||
    fail "$file does not point to $list"
done
echo "each of $(echo "$files" | wc -l) files points to $list:" $files
