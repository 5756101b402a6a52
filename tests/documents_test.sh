#!/bin/sh
# What the documents say of the release that its artefacts show: the C
# library every package's Depends names (the README), the number of
# symbols the Linux binary has the loader bind (docs/performance.md), the
# size of QVD4REN.COM (docs/building.md), and the version line of the
# Linux program (the manual page). (The report addresses are held to the
# real reports by the end-to-end tests, tests/diagnostics_test.cc.)
# Usage: documents_test.sh RELEASE-DIR
set -eu
source=$(cd "$(dirname "$0")/.." && pwd)
release=$(cd "$1" && pwd)
# A document as one line, its spaces and line ends each one space.
flat() { tr -s ' \n' '  ' <"$source/$1"; }
readme=$(flat README.md)
performance=$(flat docs/performance.md)
building=$(flat docs/building.md)
manual=$source/docs/qvd4ren.1
fail() { echo "$*" >&2; exit 1; }
. "$(dirname "$0")/scratch.sh"
work=$(scratch_place)
trap 'rm -rf "$work"' EXIT

said=$(printf '%s\n' "$readme" |
  sed -n 's/.*packages need the C library \([0-9.]*\) or later.*/\1/p')
[ -n "$said" ] || fail "the README names no C library for the packages"
for deb in "$release"/*.deb; do
  depends=$(dpkg-deb -f "$deb" Depends)
  [ "$depends" = "libc6 (>= $said)" ] ||
    fail "$(basename "$deb") depends on $depends, the README says $said"
done
echo "every package needs the C library $said or later, as the README says"

deb=$(ls "$release"/qvd4ren_*_amd64.deb)
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/bin/qvd4ren >"$work/qvd4ren"
chmod +x "$work/qvd4ren"
symbols=$(nm -D --undefined-only "$work/qvd4ren" | wc -l)
said=$(printf '%s\n' "$performance" |
  sed -n 's/.*the binary names as few as it can: \([0-9]*\),.*/\1/p')
[ "$symbols" = "$said" ] ||
  fail "the binary names $symbols symbols, docs/performance.md says ${said:-nothing}"
echo "the Linux binary names $symbols symbols, as docs/performance.md says"

version=$("$work/qvd4ren" --version)
page=$(MANWIDTH=300 man -l "$manual" 2>/dev/null | col -b | tr -s ' \n' '  ')
case $page in
*"such as $version,"*) ;;
*) fail "the manual page does not give the version line: $version" ;;
esac
echo "the manual gives the version line: $version"

unzip -p "$release"/qvd4ren-*-dos.zip QVD4REN.COM >"$work/QVD4REN.COM"
size=$(wc -c <"$work/QVD4REN.COM")
kb=$(((size + 512) / 1024))
said=$(printf '%s\n' "$building" |
  sed -n 's/.*QVD4REN.COM` (about \([0-9]*\) KB.*/\1/p')
[ "$kb" = "$said" ] ||
  fail "QVD4REN.COM has $size bytes, about $kb KB; docs/building.md says ${said:-nothing}"
echo "QVD4REN.COM has $size bytes, about $kb KB, as docs/building.md says"
