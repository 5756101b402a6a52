#!/bin/sh
# Runs a Windows program with LOADER (wine's, of the program's kind) in
# PREFIX, within a time limit, the prefix's server started first if it is
# not up.
#
#   wine_run.sh LOADER PREFIX PROGRAM [ARGUMENT...]
set -eu
loader=$1
prefix=$2
shift 2
"$(dirname "$0")/wine_server.sh" start "$loader" "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
exec timeout -k 5 120 "$loader" "$@"
