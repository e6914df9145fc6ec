#!/bin/sh
# with_host_lock.sh <lock file> <program> [arguments...]: runs the program holding an exclusive
# lock on the file, so that test programs that bind fixed ports wait for each other across every
# test run on the machine (ctest's RESOURCE_LOCK only orders the tests of one run). The program
# itself holds the lock, which goes with it however it ends.
lock=$1
shift
{ exec 9<"$lock"; } 2>/dev/null || exec 9>>"$lock"
flock 9
exec "$@"
