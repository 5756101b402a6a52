#!/bin/sh
# `cmake --install` of the build tree $1 into a prefix of its own: the
# example service names the installed program, which systemd-analyze
# verify finds there, the crontab line names it in full, as cron's PATH
# lacks its directory, and the manual page names the program and the
# examples' directory as installed. Installed to /usr, as the Debian
# package is, the examples and the manual page are as they stand.
set -eu
source=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
. "$(dirname "$0")/scratch.sh"
work=$(scratch_place)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

prefix=$work/opt/qvd4ren
cmake --install "$build" --prefix "$prefix" >/dev/null
program=$prefix/bin/qvd4ren
examples=$prefix/share/doc/qvd4ren/examples
[ -x "$program" ] || fail "no $program"
grep -qx "ExecStart=$program" "$examples/qvd4ren.service" ||
  fail "the service does not run $program: $(grep ExecStart "$examples/qvd4ren.service")"
grep -qF "out=\$($program)" "$examples/qvd4ren.crontab" ||
  fail "the crontab line does not run $program: $(tail -n 1 "$examples/qvd4ren.crontab")"
MANPATH=$prefix/share/man systemd-analyze verify \
  "$examples/qvd4ren.service" "$examples/qvd4ren.timer" ||
  fail "the installed units do not verify"
# Formatting and line breaks off, so that a path reads whole.
page=$(MANPATH=$prefix/share/man MANWIDTH=300 man qvd4ren 2>/dev/null |
  col -b | tr -s ' \n' '  ')
case $page in
*"are installed in $examples,"*) ;;
*) fail "the manual page does not name $examples" ;;
esac
case $page in
*"out=\$($program)"*) ;;
*) fail "the manual page's crontab line does not run $program" ;;
esac
case $page in
*/usr/share/doc/qvd4ren*) fail "the manual page names Debian's examples" ;;
esac
echo "installed to $prefix: the units run $program and verify; the manual names $examples"

DESTDIR=$work/staged cmake --install "$build" --prefix /usr >/dev/null
for example in qvd4ren.service qvd4ren.timer qvd4ren.crontab; do
  cmp "$source/docs/examples/$example" \
    "$work/staged/usr/share/doc/qvd4ren/examples/$example" ||
    fail "installed to /usr, $example differs from its source"
done
gzip -dc "$work/staged/usr/share/man/man1/qvd4ren.1.gz" |
  cmp - "$source/docs/qvd4ren.1" ||
  fail "installed to /usr, the manual page differs from its source"
echo "installed to /usr: the examples and the manual page as they stand"
