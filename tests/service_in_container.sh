#!/usr/bin/env bash
# Runs the example service as systemd runs it, sandbox and all, and checks
# that the installed qvd4ren wrote both screens under it: systemd boots in a
# throw-away container whose root is an overlay over this system's (every
# change lands on a tmpfs that goes at the end), with a user bbs and the
# board directory /srv/bbs/text that the unit names, and ends with the
# service.
# Usage, as root, with qvd4ren installed: service_in_container.sh UNIT-FILE
set -euo pipefail
trap 'echo "$0: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
unit=$(realpath "$1")

# Every mount here is private and goes with the process.
if [[ -z ${QVD4REN_OWN_MOUNTS-} ]]; then
  exec env QVD4REN_OWN_MOUNTS=1 unshare --mount --propagation private \
    "$0" "$@"
fi
scratch=$(mktemp -d)
trap 'umount -R "$scratch" 2>/dev/null || true; rmdir "$scratch"' EXIT
mount -t tmpfs -o mode=0755 qvd4ren-container "$scratch"
mkdir "$scratch"/upper "$scratch"/work "$scratch"/root
root=$scratch/root
mount -t overlay -o "lowerdir=/,upperdir=$scratch/upper,workdir=$scratch/work" \
  qvd4ren-container "$root"

echo 'bbs:x:4242:4242:bulletin board:/srv/bbs:/usr/sbin/nologin' \
  >>"$root/etc/passwd"
echo 'bbs:x:4242:' >>"$root/etc/group"
mkdir -p "$root/srv/bbs/text"
chown 4242:4242 "$root/srv/bbs/text"
cp "$unit" "$root/etc/systemd/system/qvd4ren.service"
mkdir -p "$root/etc/systemd/system/qvd4ren.service.d"
cat >"$root/etc/systemd/system/qvd4ren.service.d/end.conf" <<'EOF'
[Unit]
SuccessAction=exit-force
FailureAction=exit-force
FailureActionExitStatus=1
EOF

# systemd-nspawn keeps its state in /run/systemd: a fresh one, so that
# nothing of this machine's is touched.
mkdir -p /run/systemd
mount -t tmpfs qvd4ren-container /run/systemd
status=0
timeout 60 systemd-nspawn --quiet --directory="$root" \
  --machine=qvd4ren-check --register=no --keep-unit --link-journal=no \
  --private-network --boot systemd.unit=qvd4ren.service \
  >"$scratch/boot.log" 2>&1 || status=$?
if ((status != 0)); then
  cat "$scratch/boot.log" >&2
  echo "the service failed in the container: status $status" >&2
  exit 1
fi
board=$root/srv/bbs/text
for file in WELCOME.ANS WELCOME.MSG; do
  [[ -s $board/$file && $(stat -c %u "$board/$file") == 4242 ]] ||
    { echo "the service wrote no $file as bbs" >&2; ls -la "$board" >&2; exit 1; }
done
# Today's date counts on none of the days of the term.
grep -q 'Vostrel Crisis Over' "$board/WELCOME.MSG"
echo "the example service wrote both screens under its sandbox, as bbs:" \
  "$(stat -c '%n %s bytes %A' "$board"/WELCOME.* | sed "s|$board/||" |
    paste -sd ',' | sed 's/,/, /')"
