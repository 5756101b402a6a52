#!/usr/bin/env bash
# One run of the tool under valgrind's memcheck on a faked date: no memory
# error, no leak, and the same files and exit status as a run without it.
# Usage: memcheck.sh TOOL DATE [ansi-directory]
# faketime's library is preloaded as tests/faketime_run.sh does it
# (FAKETIME_LIBRARY names it).
set -euo pipefail
trap 'echo "$0: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
source "$(dirname "$0")/faketime_run.sh"
tool=$1 date=$2 setup=${3:-}
source "$(dirname "$0")/scratch.sh"
work=$(scratch_place)
trap 'rm -rf "$work"' EXIT
export FAKETIME_RUN_DIR=$work

run() {  # directory, time limit, command...
  local dir=$1 limit=$2
  shift 2
  mkdir "$dir"
  [[ $setup == ansi-directory ]] && mkdir "$dir/WELCOME.ANS"
  local status=0
  (cd "$dir" && faketime_run "$limit" "$date" "$@" "$tool" >"$dir.out") ||
    status=$?
  echo "$status"
}

plain=$(run "$work/plain" 10)
checked=$(run "$work/checked" 30 valgrind --quiet --error-exitcode=99 \
  --leak-check=full --errors-for-leak-kinds=definite,indirect)
[[ $plain != 137 && $checked != 137 ]] ||
  { echo "killed after its time limit" >&2; exit 1; }
[[ $checked == 99 ]] && { echo "memcheck found errors" >&2; exit 1; }
[[ $plain == "$checked" ]] || { echo "status $checked, not $plain" >&2; exit 1; }
for file in WELCOME.ANS WELCOME.MSG; do
  if [[ -f $work/plain/$file ]]; then
    cmp "$work/plain/$file" "$work/checked/$file"
  else
    [[ ! -f $work/checked/$file ]]
  fi
done
cmp "$work/plain.out" "$work/checked.out"
echo "memcheck clean on $date${setup:+ ($setup)}, exit status $plain"
