#!/usr/bin/env bash
# The package's life on a Sysop's machine, played in a throw-away container
# of this system, so that the machine's own package database, programs and
# services are never touched: the container's root is an overlay over this
# system's, and every change lands on a tmpfs that goes at the end.
#
# In the container the package is installed, the installed tool run from
# PATH, its manual page read and the example units verified; for a native
# package systemd then boots there and runs the example service, sandbox
# and all, as a board's user bbs in the board directory /srv/bbs/text that
# the unit names, beside a stand-in board (tests/board_standin.cc) whose
# processes run as bbs but not as a unit of bbs, and again with the board
# under /opt, /var and /home, the unit edited as its comment says; last,
# the package is removed again.
#
# Usage, as root: package_in_container.sh DEB [RUNNER...]
# RUNNER: for a package of another processor, the words that run its
# program here; its service is not run. QVD4REN_BOARD_STANDIN names the
# stand-in board's program, for a native package.
set -euo pipefail
trap 'echo "$0: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
deb=$(realpath "$1")
shift
runner=("$@")
tests=$(realpath "$(dirname "$0")")

# Every mount here is private and goes with the process.
if [[ -z ${QVD4REN_OWN_MOUNTS-} ]]; then
  exec env QVD4REN_OWN_MOUNTS=1 unshare --mount --propagation private \
    "$0" "$deb" "$@"
fi

# systemd-nspawn puts the container in cgroups it makes beside its own
# ("payload", "supervisor"), and the systemd booted there makes its units'
# cgroups below: so that two runs at once, of two trees, share none and
# never stop each other's units, each runs in a cgroup of its own, in every
# hierarchy that holds systemd's processes.
own_cgroups=()
enter_own_cgroups() {
  local controllers path mount stale
  # Read whole before the first move changes it.
  local cgroups
  cgroups=$(</proc/self/cgroup)
  while IFS=: read -r _ controllers path; do
    case $controllers in
    '') mount=$(findmnt -n -t cgroup2 -o TARGET | head -n 1) ;;
    name=systemd) mount=$(findmnt -n -t cgroup -O name=systemd -o TARGET |
      head -n 1) ;;
    *) continue ;;
    esac
    [[ -n $mount ]] || continue
    path=${mount%/}${path%/}
    # What a run killed at its time limit left: a cgroup of a process gone.
    for stale in "$path"/qvd4ren-container-*; do
      [[ -d $stale ]] && ! kill -0 "${stale##*-}" 2>/dev/null || continue
      find "$stale" -depth -type d -exec rmdir {} + 2>/dev/null || true
    done
    mkdir "$path/qvd4ren-container-$$"
    own_cgroups+=("$path/qvd4ren-container-$$")
    echo $$ >"$path/qvd4ren-container-$$/cgroup.procs"
  done <<<"$cgroups"
}
leave_own_cgroups() {
  local own
  for own in "${own_cgroups[@]}"; do
    echo $$ >"${own%/*}/cgroup.procs" || true
    find "$own" -depth -type d -exec rmdir {} + 2>/dev/null || true
  done
}

source "$tests/scratch.sh"
scratch=$(scratch_place)
trap 'leave_own_cgroups; umount -R "$scratch" 2>/dev/null || true
  rmdir "$scratch"' EXIT
enter_own_cgroups
mount -t tmpfs -o mode=0755 qvd4ren-container "$scratch"
mkdir "$scratch"/upper "$scratch"/work "$scratch"/root
root=$scratch/root
mount -t overlay -o "lowerdir=/,upperdir=$scratch/upper,workdir=$scratch/work" \
  qvd4ren-container "$root"
# systemd-nspawn keeps its state in /run/systemd: a fresh one, so that
# nothing of this machine's is touched.
mkdir -p /run/systemd
mount -t tmpfs qvd4ren-container /run/systemd

# What the container's steps need, in a place of its own.
check=$root/qvd4ren-check
mkdir "$check"
cp "$deb" "$check/qvd4ren.deb"
cp "$tests/faketime_run.sh" "$check/"
# A qvd4ren that this machine has elsewhere on PATH, such as one installed
# from source into /usr/local, is not the package's: out of the container's
# sight.
for dir in /usr/local/sbin /usr/local/bin /usr/sbin /sbin /bin; do
  rm -f "$root$dir/qvd4ren"
done

# Runs a script in the container, without booting it.
in_container() {  # script [argument...]
  timeout 120 systemd-nspawn --quiet --directory="$root" \
    --machine=qvd4ren-check --register=no --keep-unit --link-journal=no \
    --private-network --as-pid2 /bin/bash "$@"
}

cat >"$check/install.sh" <<'EOF'
set -euo pipefail
trap 'echo "in the container: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
source /qvd4ren-check/faketime_run.sh
runner=("$@")
dpkg -i /qvd4ren-check/qvd4ren.deb >/dev/null
[[ $(command -v qvd4ren) == /usr/bin/qvd4ren ]]
mkdir /qvd4ren-check/run
cd /qvd4ren-check/run
if ((${#runner[@]} == 0)); then
  faketime_run 10 '1994-06-04 12:00:00' qvd4ren >/dev/null
  grep -q 'Day 501 of Quenlor Vask Dembrey' WELCOME.MSG
else
  # Run by the emulator, on the real clock: the end-of-term screen of
  # today, either day should the run cross midnight.
  before=$(date +%m-%d-%Y)
  faketime_run 30 '' "${runner[@]}" /usr/bin/qvd4ren >/dev/null
  after=$(date +%m-%d-%Y)
  grep -qE "($before|$after)" WELCOME.MSG
fi
[[ $(man -w qvd4ren) == /usr/share/man/man1/qvd4ren.1.gz ]]
# Formatting and line breaks off, so that a phrase reads as one.
page=$(MANWIDTH=200 man qvd4ren 2>/dev/null | col -b | tr -s ' \n' '  ')
[[ $page == *"Hit any key to return to system"* ]]
systemd-analyze verify /usr/share/doc/qvd4ren/examples/qvd4ren.service \
  /usr/share/doc/qvd4ren/examples/qvd4ren.timer
echo "installed, ran from PATH, showed its manual page; the example units verify"
EOF
in_container /qvd4ren-check/install.sh "${runner[@]}"

if ((${#runner[@]} == 0)); then
  standin=${QVD4REN_BOARD_STANDIN:?names no stand-in board}
  cp "$standin" "$check/board_standin"
  echo 'bbs:x:4242:4242:bulletin board:/srv/bbs:/usr/sbin/nologin' \
    >>"$root/etc/passwd"
  echo 'bbs:x:4242:' >>"$root/etc/group"
  # The board's directory as the unit names it, and in the other places
  # the unit's comment names.
  for board in srv/bbs/text home/bbs/text opt/bbs/text var/bbs/text; do
    mkdir -p "$root/$board"
    chown 4242:4242 "$root/${board%/text}" "$root/$board"
  done
  units=$root/etc/systemd/system
  cp "$root/usr/share/doc/qvd4ren/examples/qvd4ren.service" "$units/"
  # The board, started by a root unit: its processes run as bbs, but it is
  # no unit of bbs's.
  cat >"$units/qvd4ren-board.service" <<'EOF'
[Unit]
Description=A stand-in board, its nodes' state in the IPC of bbs
[Service]
Type=forking
ExecStart=/usr/bin/setpriv --reuid=4242 --regid=4242 --clear-groups /qvd4ren-check/board_standin hold
EOF
  mkdir -p "$units/qvd4ren.service.d"
  cat >"$units/qvd4ren.service.d/check.conf" <<'EOF'
[Unit]
Wants=qvd4ren-board.service
After=qvd4ren-board.service
[Service]
StandardOutput=append:/qvd4ren-check/service.out
EOF
  cat >"$units/qvd4ren-check.service" <<'EOF'
[Unit]
Description=What the example service's runs left
Wants=qvd4ren.service
After=qvd4ren.service
SuccessAction=exit-force
FailureAction=exit-force
FailureActionExitStatus=1
[Service]
Type=oneshot
ExecStart=/bin/bash /qvd4ren-check/service_check.sh
StandardOutput=append:/qvd4ren-check/check.log
StandardError=inherit
EOF
  cat >"$check/service_check.sh" <<'EOF'
set -euo pipefail
trap 'echo "in the container: failed at line $LINENO: $BASH_COMMAND"' ERR
units=/etc/systemd/system
shipped=/usr/share/doc/qvd4ren/examples/qvd4ren.service
# Both screens in the board's directory $1, written as bbs: today's date
# counts on none of the days of the term.
screens_written() {  # board
  local file
  for file in WELCOME.ANS WELCOME.MSG; do
    [[ -s $1/$file && $(stat -c %u "$1/$file") == 4242 ]] ||
      { echo "the service wrote no $file as bbs"; ls -la "$1"; exit 1; }
  done
  grep -q 'Vostrel Crisis Over' "$1/WELCOME.MSG"
}
board=/srv/bbs/text
[[ $(systemctl show -P Result qvd4ren.service) == success ]] ||
  { echo "the service failed:"; cat /qvd4ren-check/service.out; exit 1; }
screens_written "$board"
echo "the example service wrote both screens under its sandbox, as bbs:" \
  "$(stat -c '%n %s bytes %A' "$board"/WELCOME.* | sed "s|$board/||" |
    paste -sd ',' | sed 's/,/, /')"
# The board's state outlives the run, which ran as the same user.
/qvd4ren-check/board_standin check

# Every place the sandboxed run in the board $board could write to, as the
# unit's own sandbox shows it to find in the tool's place: the board's
# directory, and nothing else but devices and sockets.
mkdir /etc/systemd/system/qvd4ren-probe.service.d
printf '[Service]\nStandardOutput=truncate:/qvd4ren-check/writable\nStandardError=null\n' \
  >/etc/systemd/system/qvd4ren-probe.service.d/output.conf
writable_only_board() {
  sed 's|^ExecStart=.*|ExecStart=-/usr/bin/find / -path /proc -prune -o -writable ! -type c ! -type s ! -type l -print|' \
    "$units/qvd4ren.service" >"$units/qvd4ren-probe.service"
  systemctl daemon-reload
  systemctl start qvd4ren-probe.service
  local writable
  writable=$(grep -v "^$board/" /qvd4ren-check/writable | sort | paste -sd ' ')
  [[ $writable == "$board" ]] ||
    { echo "the sandboxed run could write to: $writable"; exit 1; }
  echo "the sandboxed run could write to $writable, and nowhere else"
}

# A board elsewhere: the two lines that name its directory set, as the
# unit's comment says, and nothing else changed.
for board in /opt/bbs/text /var/bbs/text /home/bbs/text; do
  sed -e "s|^WorkingDirectory=.*|WorkingDirectory=$board|" \
    -e "s|^BindPaths=.*|BindPaths=$board|" "$shipped" >"$units/qvd4ren.service"
  [[ $(diff "$shipped" "$units/qvd4ren.service" | grep -c '^>') == 2 ]]
  systemctl daemon-reload
  : >/qvd4ren-check/service.out
  systemctl start qvd4ren.service || {
    echo "the service failed in $board:"
    cat /qvd4ren-check/service.out
    systemctl status --no-pager qvd4ren.service || true
    exit 1
  }
  screens_written "$board"
  echo "with its directory set to $board, the example service wrote both screens"
  writable_only_board
done

board=/srv/bbs/text
cp "$shipped" "$units/qvd4ren.service"
writable_only_board

# A link of the board's own user, which the tool follows, into a place
# that every user may write to, or into the run's own temporary
# directories, which would go with the screen: the sandbox lets the run
# write nowhere but the board's directory.
for place in /dev/shm /run/lock /tmp /var/tmp; do
  rm -f "$board/WELCOME.ANS"
  setpriv --reuid=4242 --regid=4242 --clear-groups \
    ln -s "$place/qvd4ren-planted" "$board/WELCOME.ANS"
  : >/qvd4ren-check/service.out
  if systemctl start qvd4ren.service 2>/dev/null; then
    echo "the service wrote through a link to $place"; exit 1
  fi
  grep -q '^Permission denied in module QVD4REN' /qvd4ren-check/service.out ||
    { echo "not the report expected:"; cat /qvd4ren-check/service.out; exit 1; }
  [[ ! -e $place/qvd4ren-planted ]] ||
    { echo "the run created $place/qvd4ren-planted"; exit 1; }
  echo "a board's link into $place ends the sandboxed run with" \
    "\"Permission denied\", and nothing is made there"
done
/qvd4ren-check/board_standin check
EOF
  status=0
  timeout 90 systemd-nspawn --quiet --directory="$root" \
    --machine=qvd4ren-check --register=no --keep-unit --link-journal=no \
    --private-network --boot systemd.unit=qvd4ren-check.service \
    >"$scratch/boot.log" 2>&1 || status=$?
  cat "$check/check.log" 2>/dev/null || true
  if ((status != 0)); then
    cat "$scratch/boot.log" >&2
    echo "the service's checks failed in the container: status $status" >&2
    exit 1
  fi
fi

cat >"$check/remove.sh" <<'EOF'
set -euo pipefail
trap 'echo "in the container: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
dpkg -r qvd4ren >/dev/null
if dpkg -s qvd4ren >/dev/null 2>&1 || [[ -e /usr/bin/qvd4ren ]]; then
  echo "qvd4ren is still installed" >&2
  exit 1
fi
echo "removed"
EOF
in_container /qvd4ren-check/remove.sh
