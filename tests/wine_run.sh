#!/bin/sh
# Runs a Windows program with LOADER (wine's, of the program's kind) in
# PREFIX, the prefix's server started first if it is not up. After 100
# seconds, within the test's own time limit, the program is killed with
# its process group.
#
#   wine_run.sh LOADER PREFIX PROGRAM [ARGUMENT...]
set -eu
loader=$1
prefix=$2
shift 2
"$(dirname "$0")/wine_server.sh" start "$loader" "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
exec timeout -k 5 100 "$loader" "$@"
