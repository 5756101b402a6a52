#!/usr/bin/env bash
# Builds the Debian package and checks what it holds, its architecture and
# dependencies, that lintian finds nothing to warn about, that the packaged
# binary has Debian's hardening and how systemd rates the example service's
# sandbox. As root it also installs it, runs the installed tool from PATH,
# reads its manual page, verifies the example systemd units, runs the
# service under systemd (a native build only) and removes the package
# again, all in a throw-away container (tests/package_in_container.sh);
# as another user it ends with status 77, a skip, after the other checks.
# Usage: package_test.sh BUILD-DIR [RUNNER...]
# RUNNER: for a cross build, the words that run the target's programs here.
set -euo pipefail
trap 'echo "$0: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
source "$(dirname "$0")/faketime_run.sh"
build=$(realpath "$1")
shift
runner=("$@")
source "$(dirname "$0")/scratch.sh"
work=$(scratch_place)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/qvd4ren_*.deb)
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
doc=./usr/share/doc/qvd4ren
for path in ./usr/bin/qvd4ren ./usr/share/man/man1/qvd4ren.1.gz \
  $doc/copyright $doc/changelog.gz $doc/README.md.gz \
  $doc/examples/qvd4ren.crontab $doc/examples/qvd4ren.service \
  $doc/examples/qvd4ren.timer; do
  grep -qx "$path" <<<"$contents" || { echo "$deb lacks $path" >&2; exit 1; }
done
echo "package holds the tool, its manual, its documents and examples:" \
  "$(basename "$deb")"

dpkg-deb -x "$deb" "$work/root"
binary=$work/root/usr/bin/qvd4ren
# The architecture the binary is for, and only the C library beside it.
architecture=$(dpkg-deb -f "$deb" Architecture)
machine=$(LC_ALL=C readelf -h "$binary" | sed -n 's/^ *Machine: *//p')
case $architecture in
amd64) expected='Advanced Micro Devices X86-64' ;;
arm64) expected='AArch64' ;;
armhf) expected='ARM' ;;
i386) expected='Intel 80386' ;;
*) expected="an architecture this test knows, not $architecture" ;;
esac
[[ $machine == "$expected" ]] ||
  { echo "an $architecture package holds a binary for $machine" >&2; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends =~ ^libc6\ \(\>=\ 2\.[0-9]+\)$ ]] ||
  { echo "Depends: $depends" >&2; exit 1; }
echo "Architecture: $architecture ($machine); Depends: $depends"

for tool in lintian:lintian hardening-check:devscripts \
  systemd-analyze:systemd systemd-nspawn:systemd-container; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "${tool%%:*} is missing: install ${tool#*:}" >&2; exit 1; }
done
# Its own scratch files too in the test's place: it leaves some behind.
TMPDIR=$work lintian --fail-on error,warning "$deb" 2>&1 |
  { grep -v '^running with root privileges' || true; }
echo "lintian: no error, no warning"

# Each check skipped here cannot see what the build did:
#   --nofortify: fortify is on, but no call with a buffer of known size is
#     left to protect, and the static C++ runtime's own calls are
#     unprotected;
#   --nocfprotection: the code is built with -fcf-protection, but Debian
#     12's C start files (crt1.o, crti.o) carry no IBT and SHSTK marks, so
#     no program linked here gets them; on ARM the check does not apply.
# It disassembles with objdump: the target's, for a cross build.
if [[ $architecture != "$(dpkg --print-architecture)" ]]; then
  mkdir "$work/bin"
  ln -s "$(command -v "$(dpkg-architecture -a "$architecture" \
    -qDEB_HOST_GNU_TYPE 2>/dev/null)-objdump")" "$work/bin/objdump"
  PATH=$work/bin:$PATH
fi
hardening=$(hardening-check --nofortify --nocfprotection "$binary")
echo "$hardening"
grep -qx ' Immediate binding: yes' <<<"$hardening"
grep -qx ' Read-only relocations: yes' <<<"$hardening"
if [[ $architecture == arm64 ]]; then
  # Branch protection: for the same reason no BTI mark on the whole
  # program, but the tool's functions start with their landing pads.
  pads=$(objdump -d "$binary" | grep -cE $'\t(paciasp|bti\tc)') || true
  ((pads > 0)) || { echo "no branch protection in $binary" >&2; exit 1; }
  echo "branch protection: $pads landing pads and signed returns"
fi

# The exposure systemd gives the example service, 0 best and 10 worst.
service=$work/root/usr/share/doc/qvd4ren/examples/qvd4ren.service
rating=$(systemd-analyze security --offline=true "$service" 2>&1 |
  sed -n 's/.*Overall exposure level for qvd4ren.service: //p')
echo "the example service's exposure: $rating"
systemd-analyze security --offline=true --threshold=20 "$service" >/dev/null
# The figure the README and the manual give.
source_tree=$(dirname "$0")/..
said=$(tr -s ' \n' '  ' <"$source_tree/README.md" |
  sed -n 's/.*qvd4ren.service` rates it \([0-9.]*\);.*/\1/p')
[[ $said == "${rating%% *}" ]] ||
  { echo "the README rates the service ${said:-nothing}" >&2; exit 1; }
said=$(MANWIDTH=300 man -l "$source_tree/docs/qvd4ren.1" 2>/dev/null |
  col -b | tr -s ' \n' '  ' | sed -n 's/.*rates the service \([0-9.]*\) .*/\1/p')
[[ $said == "${rating%% *}" ]] ||
  { echo "the manual rates the service ${said:-nothing}" >&2; exit 1; }
echo "the README and the manual give that figure"

# Run by another user, what only root can do is left out, and the test says
# so as a skip (the status CTest takes for one), not as a pass.
if [[ $(id -u) -ne 0 ]]; then
  echo "skipped: not root, so the package is not installed, run and removed in a container"
  exit 77
fi
QVD4REN_SCRATCH=$work/container \
  "$(dirname "$0")/package_in_container.sh" "$deb" "${runner[@]}"
