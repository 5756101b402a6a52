#!/bin/sh
# Runs a Windows program under wine in PREFIX, within a time limit, the
# prefix's server started first if it is not up.
#
#   wine_run.sh PREFIX PROGRAM [ARGUMENT...]
set -eu
prefix=$1
shift
"$(dirname "$0")/wine_server.sh" start "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
exec timeout -k 5 120 /usr/lib/wine/wine64 "$@"
