#!/usr/bin/env bash
# Draws WELCOME.ANS of a normal date and of both notice dates into docs/,
# with Debian's ansilove, as callers' terminals show them.
# Usage: tools/render-screens.sh [path/to/qvd4ren]
set -euo pipefail

cd "$(dirname "$0")/.."
root=$PWD
tool=${1:+$(realpath "$1")}
if [[ -z $tool ]]; then
  cmake -S . -B build/render -DQVD4REN_TESTS=OFF >/dev/null
  cmake --build build/render >/dev/null
  tool=$root/build/render/qvd4ren
fi
for command in faketime ansilove; do
  command -v "$command" >/dev/null || {
    echo "needs $command: apt-get install -y $command" >&2
    exit 1
  }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
render() {  # name date
  mkdir "$work/$1"
  (cd "$work/$1" && faketime "$2" "$tool" >/dev/null)
  ansilove -q -o "$root/docs/$1.png" "$work/$1/WELCOME.ANS" >/dev/null
  echo "docs/$1.png ($2)"
}
render normal-screen '1994-06-04 12:00:00'
render date-wrong-notice '1992-12-25 12:00:00'
render term-ended-screen '2001-06-04 12:00:00'
