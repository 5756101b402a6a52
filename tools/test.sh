#!/usr/bin/env bash
# Builds qvd4ren and runs every check: formatting, the unit and end-to-end
# tests with g++ and with clang (warnings as errors), memcheck, the start-up
# cost against its floor, the Debian package (lintian, hardening-check), the
# Windows build with its unit and end-to-end tests under wine and its zip,
# the DOS build with its end-to-end tests under DOSBox and its zip,
# clang-tidy and cppcheck, the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded run of each
# fuzzer. Installs what is missing from Debian's packages when run as root.
# FUZZ_SECONDS sets how long each fuzzer runs (default 30).
set -euo pipefail

cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)
fuzz_seconds=${FUZZ_SECONDS:-30}

# What the checks need, as command-or-file:package.
needs=(
  cmake:cmake
  ninja:ninja-build
  g++:g++
  clang++:clang
  clang-format:clang-format
  clang-tidy:clang-tidy
  run-clang-tidy:clang-tidy
  cppcheck:cppcheck
  valgrind:valgrind
  faketime:faketime
  /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1:libfaketime
  prlimit:util-linux
  setpriv:util-linux
  groff:groff-base
  man:man-db
  col:bsdextrautils
  dpkg-shlibdeps:dpkg-dev
  cc:gcc
  lintian:lintian
  hardening-check:devscripts
  systemd-analyze:systemd
  systemd-nspawn:systemd-container
  /usr/include/gtest/gtest.h:libgtest-dev
  /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a:libclang-rt-14-dev
  x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64
  x86_64-w64-mingw32-objdump:binutils-mingw-w64-x86-64
  /usr/lib/wine/wine64:wine64
  wineserver:wine
  unzip:unzip
  flock:util-linux
  timeout:coreutils
  ld.lld:lld
  objcopy:binutils
  objdump:binutils
  dosbox:dosbox
  mformat:mtools
  mcopy:mtools
)

install_missing() {
  local missing=() item thing package
  for item in "${needs[@]}"; do
    thing=${item%%:*}
    package=${item#*:}
    if [[ $thing == /* ]]; then
      [[ -e $thing ]] && continue
    else
      command -v "$thing" >/dev/null 2>&1 && continue
    fi
    missing+=("$package")
  done
  ((${#missing[@]} == 0)) && return 0
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "== installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
}

sources() {
  git -C "$root" ls-files '*.cc' '*.h'
}

build() {  # preset
  echo "== $1: build"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

# Every test that a preset runs has a time limit and a plain name.
check_test_list() {  # preset
  local listing=build/tests-$1.json
  ctest --preset "$1" --show-only=json-v1 >"$listing"
  cmake -DLISTING="$listing" -P tools/check-test-list.cmake >/dev/null
}

run_tests() {  # preset
  echo "== $1: test"
  check_test_list "$1"
  ctest --preset "$1" -j "$jobs"
}

install_missing

echo "== format"
clang-format --dry-run -Werror $(sources)

echo "== manual page"
groff -man -ww -z docs/qvd4ren.1

build gcc
run_tests gcc
build clang
run_tests clang

# The Windows program: its unit tests under wine, then the end-to-end tests
# of the g++ build run on it.
windows_start=$SECONDS
build windows
run_tests windows
echo "== windows: end-to-end tests of qvd4ren.exe under wine"
check_test_list wine
ctest --preset wine -j "$jobs"
echo "== windows: $((SECONDS - windows_start)) s"

# The DOS program: its own checks and zip, then the DOSBox tests of the g++
# build run on it.
dos_start=$SECONDS
build dos
run_tests dos
echo "== dos: the DOSBox tests of QVD4REN.COM"
check_test_list dosbox
ctest --preset dosbox -j "$jobs"
echo "== dos: $((SECONDS - dos_start)) s"

tidy() {  # build tree, files
  local tree=$1
  shift
  run-clang-tidy -p "$tree" -quiet -j "$jobs" "$@" >"$tree/clang-tidy.log" 2>&1 || {
    sed 's/\x1b\[[0-9;]*m//g' "$tree/clang-tidy.log" | grep -E -A3 'error:|warning:'
    exit 1
  }
}

echo "== clang-tidy"
tidy build/clang $(sources | grep '\.cc$')
# The DOS host and runtime as the DOS build compiles them.
tidy build/dos $(sources | grep -E '^(host/dos/.*|welcome/main)\.cc$')

echo "== cppcheck"
cppcheck --enable=warning,style,performance,portability --std=c++20 \
  --library=googletest --suppress=useStlAlgorithm --inline-suppr \
  --error-exitcode=1 --quiet -j "$jobs" -I . $(sources | grep '\.cc$')

build sanitize
run_tests sanitize

build fuzz
for fuzzer in date line; do
  echo "== fuzz: ${fuzzer}_fuzzer for ${fuzz_seconds}s"
  corpus=$(mktemp -d)
  build/fuzz/${fuzzer}_fuzzer -max_total_time="$fuzz_seconds" \
    -print_final_stats=1 "$corpus" "tests/fuzz/corpus/$fuzzer" 2>&1 |
    grep -E '^(stat::number_of_executed_units|Done|==[0-9]+==|SUMMARY)' || true
  status=${PIPESTATUS[0]}
  rm -rf "$corpus"
  ((status == 0)) || { echo "${fuzzer}_fuzzer failed" >&2; exit 1; }
done

echo "== all checks passed"
