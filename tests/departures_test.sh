#!/bin/sh
# Every file that the README's "Chosen on purpose" names points back
# there, so that no one takes what it does for a fault to mend.
set -eu
source=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "$*" >&2; exit 1; }
section=$(sed -n '/^## Chosen on purpose$/,/^## /p' "$source/README.md")
files=$(printf '%s\n' "$section" | grep -o '`[a-z_/]*\.[a-zS]*`' | tr -d '`' | sort -u)
[ -n "$files" ] || fail "the README's section names no file"
for file in $files; do
  [ -f "$source/$file" ] || fail "the README names $file, which is not there"
  tr -s ' \n' '  ' <"$source/$file" | sed 's|// ||g' |
    grep -qF 'README, "Chosen on purpose"' ||
    fail "$file does not point to the README's \"Chosen on purpose\""
done
echo "each of $(echo "$files" | wc -l) files points to the README:" $files
