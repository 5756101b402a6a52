#!/bin/sh
# Runs a Windows program under wine in PREFIX, the prefix's server started
# first if it is not up. After 100 seconds, within the test's own time
# limit, the program is killed with its process group.
#
#   wine_run.sh PREFIX PROGRAM [ARGUMENT...]
set -eu
prefix=$1
shift
"$(dirname "$0")/wine_server.sh" start "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
exec timeout -k 5 100 /usr/lib/wine/wine64 "$@"
