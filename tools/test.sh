#!/usr/bin/env bash
# Builds qvd4ren and runs every check: formatting, the unit and end-to-end
# tests with g++ and with clang (warnings as errors), memcheck, the start-up
# cost against its floor, the Debian package (lintian, hardening-check), the
# 64-bit and 32-bit Windows builds with their unit and end-to-end tests
# under wine and their zips, the Linux arm64, armhf and i386 builds with
# their unit and end-to-end tests under qemu and their packages, the DOS
# build with its end-to-end tests under DOSBox and on FreeDOS under qemu
# and its zip, the release built twice and compared, clang-tidy and
# cppcheck, the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a bounded run of each fuzzer; and says
# how long each stage took. Installs what is missing from Debian's packages
# when run as root.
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
  qemu-system-i386:qemu-system-x86
  mformat:mtools
  mcopy:mtools
  i686-w64-mingw32-g++-posix:g++-mingw-w64-i686-posix
  aarch64-linux-gnu-g++:g++-aarch64-linux-gnu
  arm-linux-gnueabihf-g++:g++-arm-linux-gnueabihf
  i686-linux-gnu-g++:g++-i686-linux-gnu
  qemu-aarch64:qemu-user
  qemu-arm:qemu-user
  qemu-i386:qemu-user
  # Of other architectures: 32-bit wine, and the C libraries the programs
  # of the cross builds find under qemu.
  /usr/lib/wine/wine:wine32:i386
  /lib/ld-linux.so.2:libc6:i386
  /lib/ld-linux-aarch64.so.1:libc6:arm64
  /lib/ld-linux-armhf.so.3:libc6:armhf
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
    local architectures
    architectures=$(printf '%s\n' "${missing[@]}" | sed -n 's/.*://p' | sort -u)
    for architecture in $architectures; do
      echo "Add the architecture $architecture first:" \
        "sudo dpkg --add-architecture $architecture" >&2
    done
    [[ -z $architectures ]] || echo "then: sudo apt-get update" >&2
    echo "Install them with: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "== installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  local native=() foreign=() architecture
  for package in "${missing[@]}"; do
    if [[ $package == *:* ]]; then
      foreign+=("$package")
      architecture=${package#*:}
      dpkg --print-foreign-architectures | grep -qx "$architecture" ||
        dpkg --add-architecture "$architecture"
    else
      native+=("$package")
    fi
  done
  apt-get update -qq
  ((${#native[@]} == 0)) || apt-get install -y -qq "${native[@]}" >/dev/null
  # Another architecture's libraries must be the very versions of the
  # installed ones. 32-bit wine brings many, and on a machine behind the
  # updates it updates the installed ones too: so it goes first, and the C
  # libraries after it come at the version of the machine's own.
  local wine32=() libcs=() version
  for package in "${foreign[@]}"; do
    if [[ $package == wine32:* ]]; then wine32+=("$package"); else libcs+=("$package"); fi
  done
  ((${#wine32[@]} == 0)) || apt-get install -y -qq "${wine32[@]}" >/dev/null
  if ((${#libcs[@]} > 0)); then
    version=$(dpkg-query -W -f='${Version}' libc6:"$(dpkg --print-architecture)")
    apt-get install -y -qq "${libcs[@]/%/=$version}" >/dev/null 2>&1 ||
      apt-get install -y -qq "${libcs[@]}" >/dev/null
  fi
}

sources() {
  git -C "$root" ls-files '*.cc' '*.h'
}

build() {  # preset
  echo "== $1: build"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

# A test preset's tests, each of which must have a time limit and a plain
# name.
run_tests() {  # preset [what they are]
  echo "== $1: ${2:-test}"
  local listing=build/tests-$1.json
  ctest --preset "$1" --show-only=json-v1 >"$listing"
  cmake -DLISTING="$listing" -P tools/check-test-list.cmake >/dev/null
  ctest --preset "$1" -j "$jobs"
}

# The time each stage took, said at the end, however it ends.
stage_name=""
stage_start=$SECONDS
stage_times=()
end_stage() {
  [[ -n $stage_name ]] &&
    stage_times+=("$(printf '%-12s %5d s' "$stage_name" $((SECONDS - stage_start)))")
  stage_name=""
}
stage() {  # name
  end_stage
  stage_name=$1
  stage_start=$SECONDS
  echo "=== $1"
}
say_times() {
  end_stage
  echo "== time of each stage"
  printf '%s\n' "${stage_times[@]}"
  printf '%-12s %5d s\n' total "$SECONDS"
}
trap say_times EXIT

stage install
install_missing

# What the test command must leave as it found it: every setting of the
# machine (each sysctl that can be set, but the last process number, which
# every new process moves).
settings() {
  # A setting that can be written but not read back (a flush, say) is left
  # out, and grep's complaint about it, which xargs passes on, is no failure.
  find /proc/sys -type f -perm -u+w -print0 2>/dev/null |
    { xargs -0 grep -H '' 2>/dev/null || true; } |
    grep -v '^/proc/sys/kernel/ns_last_pid:' | sort
}
mkdir -p build
settings >build/settings-before
# The records of the processes the tests start (tests/child_process.h), of
# this run only.
rm -f build/*/test-scratch/processes.log

stage sources
echo "== format"
clang-format --dry-run -Werror $(sources)

echo "== manual page"
groff -man -ww -z docs/qvd4ren.1

stage gcc
build gcc
run_tests gcc
stage clang
build clang
run_tests clang

# The Windows programs: their unit tests under wine, then the end-to-end
# tests of the g++ build run on each.
stage windows
for preset in windows windows32; do
  build "$preset"
  run_tests "$preset"
done
for preset in wine wine32; do
  run_tests "$preset" "end-to-end tests of qvd4ren.exe"
done

# The Linux programs for other processors: their unit tests and packages,
# then the end-to-end tests of the g++ build run on each, all under qemu.
stage linux
for preset in arm64 armhf i386; do
  build "$preset"
  run_tests "$preset"
  run_tests "qemu-$preset" "end-to-end tests under qemu"
done

# The DOS program: its own checks and zip, then the DOSBox tests of the g++
# build run on it.
stage dos
build dos
run_tests dos
run_tests dosbox "the DOSBox tests of QVD4REN.COM"

# The same DOS cases on FreeDOS under qemu, a DOS kernel on real diskettes.
stage freedos
run_tests freedos "the FreeDOS tests of QVD4REN.COM"

# Every artefact, into build/release, twice, and each program in it the
# one tested above.
stage release
tests/release_test.sh

tidy() {  # build tree, then options of run-clang-tidy and files
  local tree=$1
  shift
  run-clang-tidy -p "$tree" -quiet -j "$jobs" "$@" >"$tree/clang-tidy.log" 2>&1 || {
    sed 's/\x1b\[[0-9;]*m//g' "$tree/clang-tidy.log" | grep -E -A3 'error:|warning:'
    exit 1
  }
}

# What clang-tidy needs to read a mingw-w64 build as its g++ compiles it,
# into mingw_arguments: that g++'s target, and the headers of its C++ and C
# libraries where that g++ finds them. Clang by itself finds no C++ library
# of a -posix g++, and takes Linux's own headers in its place. Clang's
# built-in headers stand in for g++'s own, which use g++'s built-in
# functions, and come before the C library's, in clang's own order.
mingw_arguments=()
find_mingw_arguments() {  # build tree
  local compiler directory search cxx_found=0 c_found=0
  compiler=$(sed -n 's/^ *"command": "\([^ ]*\) .*/\1/p' "$1/compile_commands.json" |
    sort -u)
  search=$("$compiler" -x c++ -E -v -o /dev/null /dev/null 2>&1 |
    sed -n '/^#include <\.\.\.> search starts here:$/,/^End of search list\.$/p')
  mingw_arguments=("-extra-arg=--target=$("$compiler" -dumpmachine)"
    -extra-arg=-nostdinc++ -extra-arg=-nostdlibinc)
  while read -r directory; do
    directory=$(realpath -m "$directory")
    case $directory in
      */include/c++ | */include/c++/*)
        mingw_arguments+=("-extra-arg=-isystem$directory")
        cxx_found=$((cxx_found + 1)) ;;
      */lib/gcc/*) ;;
      *)
        mingw_arguments+=("-extra-arg=-idirafter$directory")
        c_found=$((c_found + 1)) ;;
    esac
  done < <(grep '^ ' <<<"$search")
  if ((cxx_found == 0 || c_found != 1)); then
    echo "$compiler finds no C++ and C library headers: $search" >&2
    exit 1
  fi
}

stage tidy
echo "== clang-tidy"
tidy build/clang $(sources | grep '\.cc$')
# The DOS host, runtime and test programs as the DOS build compiles them.
tidy build/dos $(sources | grep -E '^((host|runtime|tests)/dos/.*|welcome/main)\.cc$')
# The Windows host, its double and tests, the program that holds a file for
# the end-to-end tests, and the program itself as the 64-bit Windows build
# compiles them.
find_mingw_arguments build/windows
tidy build/windows "${mingw_arguments[@]}" \
  $(sources | grep -E '^(host/windows/.*|host/fake/fake_win32|tests/hold_file|welcome/main)\.cc$')

echo "== cppcheck"
cppcheck --enable=warning,style,performance,portability --std=c++20 \
  --library=googletest --suppress=useStlAlgorithm --inline-suppr \
  --error-exitcode=1 --quiet -j "$jobs" -I . $(sources | grep '\.cc$')

stage sanitize
build sanitize
run_tests sanitize

stage fuzz
build fuzz
for fuzzer in date line; do
  echo "== fuzz: ${fuzzer}_fuzzer for ${fuzz_seconds}s"
  # What it finds, and what it says, in the build tree.
  corpus=build/fuzz/corpus-$fuzzer
  log=build/fuzz/$fuzzer.log
  rm -rf "$corpus"
  mkdir "$corpus"
  status=0
  timeout -s KILL $((fuzz_seconds + 120)) build/fuzz/${fuzzer}_fuzzer \
    -max_total_time="$fuzz_seconds" -print_final_stats=1 \
    -artifact_prefix=build/fuzz/ "$corpus" "tests/fuzz/corpus/$fuzzer" \
    >"$log" 2>&1 || status=$?
  rm -rf "$corpus"
  if ((status != 0)); then
    tail -n 40 "$log" >&2
    echo "${fuzzer}_fuzzer failed with status $status (the whole log: $log)" >&2
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|Done)' "$log"
done

# What the wine servers of this tree's own prefixes left: each names the
# directory it made for its socket in the prefix's file "wineserver", which
# its stop removes (tests/wine_server.sh). Removed here, and said.
wine_server_directories_left() {
  local prefix name directory
  for prefix in build/windows/wine build/windows32/wine \
    /tmp/qvd4ren-"$tag"-wine-*/prefix; do
    name=$(cat "$prefix/wineserver" 2>/dev/null) || continue
    [[ $name =~ ^wine-[A-Za-z0-9]{6}$ ]] || continue
    directory=${TMPDIR:-/tmp}/$name
    if [[ -d $directory && ! -L $directory ]]; then
      rm -rf "$directory"
      echo "$directory"
    fi
  done
}

# faketime's state, which its library keeps in /dev/shm under the number
# of its process, left by a process of the tests': one that the records of
# the test processes show, made between its start and its end (or, for one
# never reaped, the next start of that number, or the last record), a
# second's leeway on each side. Another program's state under the same
# number, from before or after, is not the tests'. Removed here, and said.
clock_state_left() {
  local log pid from until state made
  for log in build/*/test-scratch/processes.log; do
    [[ -f $log ]] || continue
    awk -v last="$(stat -c %Y "$log")" '
      $1 == "started" { if ($2 in from) print $2, from[$2], $3; from[$2] = $3 }
      $1 == "reaped" && ($2 in from) { print $2, from[$2], $3; delete from[$2] }
      END { for (pid in from) print pid, from[pid], last }
    ' "$log"
  done | while read -r pid from until; do
    for state in /dev/shm/faketime_shm_"$pid" /dev/shm/sem.faketime_sem_"$pid"; do
      [[ -f $state ]] || continue
      made=$(stat -c %Z "$state")
      if ((made >= from - 1 && made <= until + 1)); then
        rm -f "$state"
        echo "$state"
      fi
    done
  done
}

# Nothing changed on the machine, and nothing left in the temporary
# directory, where the tests' scratch places carry a tag of this tree
# (tests/CMakeLists.txt); what a killed test left there is removed by the
# next run. Nor in /dev/shm, nor by the wine servers, of what the tests
# made.
stage leftovers
echo "== the machine as it was"
settings | diff build/settings-before - >&2 ||
  { echo "the tests changed the machine's settings above" >&2; exit 1; }
source_dir=$(sed -n 's/^qvd4ren_SOURCE_DIR:STATIC=//p' build/gcc/CMakeCache.txt)
tag=$(printf %s "$source_dir" | md5sum | cut -c1-12)
left=$(find /tmp "${TMPDIR:-/tmp}" -maxdepth 1 -name "qvd4ren-$tag-*" | sort -u)
[[ -z $left ]] || { echo "left in the temporary directory:" $left >&2; exit 1; }
left=$(wine_server_directories_left)
[[ -z $left ]] || { echo "wine servers' directories left, now removed:" $left >&2; exit 1; }
left=$(clock_state_left)
[[ -z $left ]] || { echo "faketime's state left by the tests, now removed:" $left >&2; exit 1; }

echo "== all checks passed"
