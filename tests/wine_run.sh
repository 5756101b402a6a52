#!/bin/sh
# Runs a Windows program with LOADER (wine's, of the program's kind) in
# PREFIX, the prefix's server started first if it is not up, without
# address-space randomisation. After 100
# seconds, within the test's own time limit, the program is killed with
# its process group. A run that fails says how it ended, also one that
# said nothing itself.
#
#   wine_run.sh LOADER PREFIX PROGRAM [ARGUMENT...]
set -eu
loader=$1
prefix=$2
shift 2
"$(dirname "$0")/wine_server.sh" start "$loader" "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
status=0
# Without address-space randomisation: now and then it puts a mapping where
# wine must map the shared user data, and wine gives up at once ("failed to
# map the shared user data", status 1).
timeout -k 5 100 setarch -R "$loader" "$@" || status=$?
if [ "$status" -ne 0 ]; then
  case $status in
  124) how="was killed after 100 seconds" ;;
  12[5-7]) how="could not be run: timeout's status $status" ;;
  137) how="was killed by signal 9" ;;
  1[3-9][0-9] | 2[0-5][0-9]) how="was ended by signal $((status - 128))" ;;
  *) how="ended with status $status" ;;
  esac
  echo "wine_run.sh: $loader $* $how" >&2
fi
exit "$status"
