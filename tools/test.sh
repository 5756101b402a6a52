#!/usr/bin/env bash
# Builds qvd4ren and runs every test: with g++ and with clang, warnings as
# errors. Installs what is missing from Debian's packages when run as root.
set -euo pipefail

cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)

# command-or-file:package pairs that the tests need.
needs=(
  cmake:cmake
  ninja:ninja-build
  g++:g++
  clang++:clang
  faketime:faketime
  prlimit:util-linux
  setpriv:util-linux
  /usr/include/gtest/gtest.h:libgtest-dev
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

# build_and_test NAME CMAKE-ARGS...
build_and_test() {
  local name=$1
  shift
  local dir="$root/build/$name"
  echo "== $name: build"
  cmake -S "$root" -B "$dir" -G Ninja -DQVD4REN_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $name: test"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

install_missing
build_and_test gcc -DCMAKE_CXX_COMPILER=g++
build_and_test clang -DCMAKE_CXX_COMPILER=clang++
echo "== all tests passed"
