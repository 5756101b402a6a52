#!/bin/sh
# Starts the wine server of a prefix, and the helper processes a first run
# would start, with their output discarded: a helper that inherited a
# test's output would keep the test from ending. A run under faketime must
# find the server up already. Or stops it again.
#
#   wine_server.sh start|stop LOADER PREFIX [UID]
#
# LOADER is wine's loader of the programs to run, /usr/lib/wine/wine64 or,
# for 32-bit ones, /usr/lib/wine/wine. With UID, for that user (as root),
# in a prefix that user owns.
set -eu
action=$1
loader=$2
prefix=$3
uid=${4:-}
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=

as_user() {
  if [ -n "$uid" ]; then
    setpriv --reuid="$uid" --regid="$uid" --clear-groups "$@"
  else
    "$@"
  fi
}

case $action in
start)
  as_user mkdir -p "$prefix"
  # One at a time, as tests start in parallel; the server must not inherit
  # the lock. wineserver -p fails when the prefix's server runs already.
  exec 9>>"$prefix/.start-lock"
  flock 9
  if as_user wineserver -p </dev/null >/dev/null 2>&1 9>&-; then
    as_user timeout 120 /usr/lib/wine/wine64 wineboot \
      </dev/null >/dev/null 2>&1 9>&-
    # The first 32-bit program of a prefix sets up its 32-bit side, which
    # hangs on a frozen clock: here, on the real one.
    if [ "$loader" != /usr/lib/wine/wine64 ]; then
      as_user timeout 120 "$loader" cmd /c exit </dev/null >/dev/null 2>&1 9>&-
    fi
  fi
  ;;
stop)
  as_user wineserver -k </dev/null >/dev/null 2>&1 || true
  ;;
*)
  echo "usage: $0 start|stop LOADER PREFIX [UID]" >&2
  exit 2
  ;;
esac
