# Sourced by the scripts that run the tool: runs a command within a time
# limit, on a faked date, with faketime's library preloaded directly (the
# faketime command fails once a killed run has left its semaphore behind).
#
#   faketime_run SECONDS DATE COMMAND [ARGUMENT...]
#
# DATE as FAKETIME takes it; empty for the real clock, without the library.
# After SECONDS the command is killed with its process group: status 137.
# FAKETIME_LIBRARY names the library; by default the loader finds it.
# FAKETIME_RUN_DIR names a directory for a file of its own, by default the
# system's temporary directory.
#
# The library keeps its clock in shared memory named after the first
# process that loads it, and removes it when that process exits, but not
# when the process replaces itself (as valgrind's launcher, a script,
# does) or is killed: so it is removed here too, once the command has
# ended, by that process's number.
faketime_run() {
  local limit=$1 date=$2
  shift 2
  if [[ -z $date ]]; then
    timeout -s KILL "$limit" "$@"
    return
  fi
  local library=${FAKETIME_LIBRARY:-'/usr/$LIB/faketime/libfaketime.so.1'}
  local number status=0
  number=$(mktemp -p "${FAKETIME_RUN_DIR:-${TMPDIR:-/tmp}}")
  # The shell tells its number, then becomes env, and env the command.
  timeout -s KILL "$limit" sh -c 'echo $$ >"$0" && exec "$@"' "$number" \
    env LD_PRELOAD="$library" FAKETIME="$date" "$@" || status=$?
  local process
  process=$(cat "$number")
  rm -f "$number" "/dev/shm/faketime_shm_$process" \
    "/dev/shm/sem.faketime_sem_$process"
  return "$status"
}
