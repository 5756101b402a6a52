#!/bin/sh
# Starts the wine server of a prefix, and the helper processes a first run
# would start, with their output discarded: a helper that inherited a
# test's output would keep the test from ending. A run under faketime must
# find the server up already. Or stops it again.
#
#   wine_server.sh start|stop LOADER PREFIX
#   wine_server.sh start|stop LOADER RECORD UID
#
# LOADER is wine's loader of the programs to run, /usr/lib/wine/wine64 or,
# for 32-bit ones, /usr/lib/wine/wine. With UID, for that user (as root):
# the prefix is that user's, in a directory of root's that start makes with
# mktemp, which others may pass through but not write, its name tagged
# with QVD4REN_TREE_TAG (see tests/CMakeLists.txt); RECORD, a link in
# the build tree, leads to the prefix, and stop removes both. Left behind
# by a killed run, they are removed when the next one starts.
set -eu
action=$1
loader=$2
prefix=$3
uid=${4:-}
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=

as_user() {
  if [ -n "$uid" ]; then
    setpriv --reuid="$uid" --regid="$uid" --clear-groups "$@"
  else
    "$@"
  fi
}

# The prefix a record leads to, if start made it: in a directory of the
# running user's, made by mktemp, that no one else can write.
recorded_prefix() {
  target=$(readlink "$1" 2>/dev/null) || return 1
  parent=${target%/prefix}
  case $parent in
  /tmp/qvd4ren-*-wine-??????) ;;
  *) return 1 ;;
  esac
  [ -d "$parent" ] && [ ! -L "$parent" ] &&
    [ "$(stat -c %u "$parent")" = "$(id -u)" ] || return 1
  echo "$target"
}

# Stops the server of a prefix, and removes the directory of its socket:
# the server makes it in the temporary directory, wine-XXXXXX, names it in
# the prefix's file "wineserver", and leaves it behind when it ends. A
# server started later makes another.
stop_server() {  # prefix
  WINEPREFIX=$1 as_user wineserver -k </dev/null >/dev/null 2>&1 || true
  WINEPREFIX=$1 as_user wineserver -w </dev/null >/dev/null 2>&1 || true
  name=$(cat "$1/wineserver" 2>/dev/null) || return 0
  case $name in
  wine-[A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9]) ;;
  *) return 0 ;;
  esac
  directory=${TMPDIR:-/tmp}/$name
  if [ -d "$directory" ] && [ ! -L "$directory" ] &&
    [ "$(stat -c %u "$directory")" = "${uid:-$(id -u)}" ]; then
    rm -rf "$directory"
    if [ -e "$directory" ]; then
      echo "$0: the server's directory $directory is left" >&2
      exit 1
    fi
  fi
}

# Stops the server of a recorded prefix and removes the prefix, its
# directory and the record.
remove_recorded() {
  if target=$(recorded_prefix "$1"); then
    stop_server "$target"
    rm -rf "${target%/prefix}"
  fi
  rm -f "$1"
}

case $action in
start)
  if [ -n "$uid" ]; then
    record=$prefix
    remove_recorded "$record"
    parent=$(mktemp -d "/tmp/qvd4ren-${QVD4REN_TREE_TAG:-none}-wine-XXXXXX")
    prefix=$parent/prefix
    ln -s "$prefix" "$record"
    chmod 711 "$parent"
    mkdir "$prefix"
    chown "$uid:$uid" "$prefix"
  else
    mkdir -p "$prefix"
  fi
  export WINEPREFIX="$prefix"
  # One at a time, as tests start in parallel; the server must not inherit
  # the lock. wineserver -p fails when the prefix's server runs already.
  exec 9>>"$prefix/.start-lock"
  flock 9
  if as_user wineserver -p </dev/null >/dev/null 2>&1 9>&-; then
    # Without address-space randomisation, which now and then keeps wine
    # from starting (see wine_run.sh).
    as_user timeout 120 setarch -R /usr/lib/wine/wine64 wineboot \
      </dev/null >/dev/null 2>&1 9>&- ||
      { echo "$0: wineboot failed in $prefix: status $?" >&2; exit 1; }
    # The first 32-bit program of a prefix sets up its 32-bit side, which
    # hangs on a frozen clock: here, on the real one.
    if [ "$loader" != /usr/lib/wine/wine64 ]; then
      as_user timeout 120 setarch -R "$loader" cmd /c exit \
        </dev/null >/dev/null 2>&1 9>&- ||
        { echo "$0: the first 32-bit start failed in $prefix: status $?" >&2; exit 1; }
    fi
  fi
  ;;
stop)
  if [ -n "$uid" ]; then
    remove_recorded "$prefix"
  else
    stop_server "$prefix"
  fi
  ;;
*)
  echo "usage: $0 start|stop LOADER PREFIX, or start|stop LOADER RECORD UID" >&2
  exit 2
  ;;
esac
