#!/usr/bin/env bash
# Measures a run of qvd4ren against its floor, a C program that writes the
# same bytes with the same calls (bench/floor.sh builds it from one run of
# the tool), on two screens: a normal day under faketime, and the
# end-of-term screen that today's clock gives. Prints instructions
# (callgrind), peak resident memory (/usr/bin/time) and the median wall time
# of the two programs timed side by side (hyperfine), with the ratios.
#
# Usage: startup.sh [--check MAX-RATIO] [BINARY]
#   BINARY defaults to build/gcc/qvd4ren. With --check, only counts
#   instructions, and fails when the tool needs more than MAX-RATIO times
#   the floor's on either screen. ROUNDS (default 20) and RUNS (default 50)
#   set how many rounds of paired timing and how many runs of each program
#   a round has.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
check=
if [[ ${1-} == --check ]]; then
  check=$2
  shift 2
fi
binary=$(realpath "${1:-$here/../build/gcc/qvd4ren}")
rounds=${ROUNDS:-20}
runs=${RUNS:-50}
# Each tool named by its Debian package, so that a missing one is said
# rather than measured as nothing.
needed=(valgrind /usr/bin/time)
[[ -n $check ]] || needed+=(hyperfine)
for tool in "${needed[@]}"; do
  command -v "$tool" >/dev/null ||
    { echo "$tool is missing: apt-get install ${tool##*/}" >&2; exit 1; }
done
source "$here/../tests/scratch.sh"
work=$(scratch_place)
trap 'rm -rf "$work"' EXIT
export FAKETIME_RUN_DIR=$work

normal_date='1994-06-04 12:00:00'
# The clock of each screen: faketime's library for a day of the term, or the
# real clock, the run killed after a time limit (see tests/faketime_run.sh;
# FAKETIME_LIBRARY names the library).
source "$here/../tests/faketime_run.sh"
clock() {  # screen seconds command...
  local screen=$1 limit=$2 date=
  shift 2
  [[ $screen == normal ]] && date="@$normal_date"
  faketime_run "$limit" "$date" "$@"
}

# callgrind's count of instructions for one run of `program` in `dir`.
instructions() {  # screen dir program
  local count
  count=$(cd "$2" && clock "$1" 30 valgrind --tool=callgrind \
    --callgrind-out-file=/dev/null "$3" 2>&1 >/dev/null |
    sed -n 's/^==[0-9]*== Collected : //p')
  [[ -n $count ]] || { echo "callgrind counted nothing for $3" >&2; exit 1; }
  echo "$count"
}

# Peak resident memory in kilobytes, the median of five runs.
peak_memory() {  # screen dir program
  local i
  for i in 1 2 3 4 5; do
    (cd "$2" && clock "$1" 10 /usr/bin/time -f %M "$3" 2>&1 >/dev/null |
      tail -1)
  done | sort -n | sed -n 3p
}

# Median wall times in microseconds of the tool and of the floor, timed in
# pairs: rounds of hyperfine runs of both, in turns first, so that both meet
# the machine in the same state.
wall_times() {  # screen dir
  local round
  local -a pair
  for ((round = 0; round < rounds; ++round)); do
    pair=("$binary" "$2/floor")
    ((round % 2 == 0)) || pair=("$2/floor" "$binary")
    (cd "$2" && clock "$1" 300 env DONT_FAKE_MONOTONIC=1 hyperfine -N \
      --style none --warmup 5 --runs "$runs" \
      --export-json "$2/times-$round.json" "${pair[@]}" >/dev/null)
  done
  local program
  for program in tool floor; do
    awk -v program="$program" '
      /"command":/ { floor = $2 ~ /\/floor",$/ }
      /"times":/ { times = 1; next }
      times && /\]/ { times = 0 }
      times && floor == (program == "floor") { gsub(/[ ,]/, ""); print }
    ' "$2"/times-*.json | sort -g | awk '
      { t[NR] = $1 }
      END { printf "%.0f\n", (t[int((NR + 1) / 2)] + t[int(NR / 2) + 1]) / 2 * 1e6 }'
  done
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
grouped() { sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<<"$1"; }

status=0
if [[ -z $check ]]; then
  echo "| screen | figure | qvd4ren | floor | ratio |"
  echo "| --- | --- | ---: | ---: | ---: |"
fi
for screen in normal term_ended; do
  dir=$work/$screen
  mkdir -p "$dir/run"
  # One run gives the bytes the floor writes; it also leaves old screens in
  # the directory, as the daily job finds them.
  (cd "$dir/run" && clock "$screen" 10 "$binary" >console)
  expected='Day 501 of Quenlor Vask Dembrey'
  [[ $screen == normal ]] || expected='Vostrel Crisis Over'
  grep -q "$expected" "$dir/run/WELCOME.MSG" ||
    { echo "the $screen run wrote another screen" >&2; exit 1; }
  "$here/floor.sh" "$dir/run" "$dir/floor"
  cp "$dir/run/WELCOME.ANS" "$dir/run/WELCOME.MSG" "$dir"
  tool_count=$(instructions "$screen" "$dir" "$binary")
  floor_count=$(instructions "$screen" "$dir" "$dir/floor")
  if [[ -n $check ]]; then
    echo "$screen: $tool_count instructions, floor $floor_count," \
      "ratio $(ratio "$tool_count" "$floor_count") (at most $check)"
    if awk -v a="$tool_count" -v b="$floor_count" -v m="$check" \
      'BEGIN { exit !(a > m * b) }'; then
      status=1
    fi
    continue
  fi
  if [[ $screen == normal ]]; then
    name="normal, $normal_date (faketime)"
  else
    name="end of term, today's clock"
  fi
  tool_memory=$(peak_memory "$screen" "$dir" "$binary")
  floor_memory=$(peak_memory "$screen" "$dir" "$dir/floor")
  read -r tool_time floor_time < <(wall_times "$screen" "$dir" | paste -sd' ')
  printf '| %s | instructions | %s | %s | %s× |\n' "$name" \
    "$(grouped "$tool_count")" "$(grouped "$floor_count")" \
    "$(ratio "$tool_count" "$floor_count")"
  printf '| | peak resident memory | %s kB | %s kB | %s× |\n' \
    "$(grouped "$tool_memory")" "$(grouped "$floor_memory")" \
    "$(ratio "$tool_memory" "$floor_memory")"
  printf '| | median wall time | %s µs | %s µs | %s× |\n' \
    "$tool_time" "$floor_time" "$(ratio "$tool_time" "$floor_time")"
done
exit "$status"
