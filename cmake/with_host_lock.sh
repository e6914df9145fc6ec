#!/bin/sh
# with_host_lock.sh [-w <most seconds>] <lock file> <program> [arguments...]: runs the program
# holding an exclusive lock on the file, so that test programs that bind fixed ports wait for each
# other across every test run on the machine (ctest's RESOURCE_LOCK only orders the tests of one
# run). The program itself holds the lock, which goes with it however it ends. The wait for
# another run's turn is bounded (300 s unless -w says), below the test's own time-out, so that a
# run that waited too long says why.
most=300
if [ "${1:-}" = -w ] && [ $# -ge 2 ]; then
  most=$2
  shift 2
fi
case $most in ''|*[!0-9]*) set -- ;; esac
if [ $# -lt 2 ]; then
  echo "usage: with_host_lock.sh [-w <most seconds>] <lock file> <program> [arguments...]" >&2
  exit 2
fi
lock=$1
shift
# Opened for reading where it is there: flock needs no more, and so a file that another user's
# run made is taken too. "command" keeps a redirection that fails from ending the shell, as it
# would on the special built-in exec alone.
if ! { command exec 9<"$lock"; } 2>/dev/null && ! { command exec 9>>"$lock"; } 2>/dev/null; then
  why=$({ : >>"$lock"; } 2>&1)
  echo "with_host_lock: cannot open or make the lock file $lock: ${why:-unknown error}" >&2
  exit 1
fi
if ! flock -n 9; then
  echo "with_host_lock: $lock is held by another test run; waiting up to ${most} s" >&2
  if ! flock -w "$most" 9; then
    echo "with_host_lock: gave up after ${most} s waiting for $lock, held by another test run on this machine" >&2
    exit 1
  fi
fi
exec "$@"
