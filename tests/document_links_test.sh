#!/bin/sh
# Every relative link of the README and of docs/ leads to a file of the
# tree, so that a document moved or renamed leaves no reader at a dead end.
set -eu
source=$(cd "$(dirname "$0")/.." && pwd)
cd "$source"
status=0
links=0
for document in README.md docs/*.md; do
  directory=$(dirname "$document")
  # The targets of [text](target) and ![text](target), up to a title or
  # an anchor.
  for target in $(grep -o '\](\([^)]*\))' "$document" |
    sed 's/^](//; s/)$//; s/ .*//; s/#.*//'); do
    case $target in
    '' | *://* | mailto:*) continue ;;
    esac
    links=$((links + 1))
    if [ ! -f "$directory/$target" ]; then
      echo "$document: $target is no file of the tree" >&2
      status=1
    fi
  done
done
[ "$links" -gt 0 ] || { echo "the documents have no relative link" >&2; exit 1; }
[ "$status" -eq 0 ] && echo "each of $links relative links leads to a file of the tree"
exit "$status"
