#!/bin/sh
# The machine-wide test lock (cmake/with_host_lock.sh) as machines meet it: its file missing (a
# fresh machine, or /tmp emptied by a boot), there already, made by another user, held by another
# run, or impossible to open. Run by /bin/sh, as ctest runs the lock itself.
#   with_host_lock_test.sh <with_host_lock.sh>
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/host-lock-test.XXXXXX")
chmod 755 "$work"
cp "$1" "$work/with_host_lock.sh"
chmod 644 "$work/with_host_lock.sh"
script=$work/with_host_lock.sh
holder=
failures=0
trap 'release; rm -rf "$work"' EXIT

# Rows that need another user run as "nobody", which only root can become.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  as_other="setpriv --reuid=65534 --regid=65534 --clear-groups"
else
  as_other=
fi

fail() {
  echo "FAIL $row: $*"
  sed 's/^/  | /' "$work/err"
  failures=$((failures + 1))
}

# Waits for a file to hold the words, for 20 s at most.
wait_for() {
  tries=0
  until grep -qF "$2" "$1" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -le 2000 ] || return 1
    sleep 0.01
  done
}

# Another run's turn: holds the lock until released.
hold() {
  rm -f "$work/taken" "$work/go"
  mkfifo "$work/go"
  flock "$1" sh -c 'echo taken >"$1"; read _ <"$2"' sh "$work/taken" "$work/go" &
  holder=$!
  wait_for "$work/taken" taken || { echo "the holder never took $1"; exit 1; }
}
release() {
  [ -n "$holder" ] || return 0
  echo go >"$work/go"
  wait "$holder"
  holder=
}

# The lock run as ctest runs it, its program telling that it ran by its status (3), in the
# background (&) or not; as another user when the row's runner says so.
start() {
  $runner sh "$script" -w "$most" "$lock" sh -c 'echo ran; exit 3' >"$work/out" 2>"$work/err"
}

# expect <status> [words in its messages]: what the lock's run ended with.
expect() {
  [ "$status" -eq "$1" ] || fail "ended with $status, not $1"
  if [ "$1" -eq 3 ]; then
    [ "$(cat "$work/out")" = ran ] || fail "the program did not run"
  else
    [ ! -s "$work/out" ] || fail "the program ran without the lock"
  fi
  [ $# -lt 2 ] || grep -qF "$2" "$work/err" || fail "no message \"$2\""
}

# row <name> [other]: the next case; "other" needs another user.
row() {
  row=$1
  runner=
  most=5
  if [ "${2:-}" = other ]; then
    if [ -z "$as_other" ]; then
      echo "SKIP $row: needs root, to run the lock as another user"
      return 1
    fi
    runner=$as_other
  fi
  echo "RUN  $row"
}

row missing && {
  lock=$work/missing.lock
  status=0; start || status=$?
  expect 3
  [ -f "$lock" ] || fail "the lock file was not made"
}

row present && {
  lock=$work/present.lock
  : >"$lock"
  status=0; start || status=$?
  expect 3
}

row "present, another user's, readable" other && {
  lock=$work/root-readable.lock
  : >"$lock"
  chmod 644 "$lock"
  status=0; start || status=$?
  expect 3
}

row "held by another run: waits, then runs" && {
  lock=$work/held.lock
  hold "$lock"
  status=0
  start &
  run=$!
  wait_for "$work/err" "with_host_lock: $lock is held by another test run; waiting up to 5 s" \
    || fail "no word of the wait"
  release
  wait "$run" || status=$?
  expect 3
}

row "held longer than the wait" && {
  lock=$work/held-long.lock
  most=1
  hold "$lock"
  status=0; start || status=$?
  release
  expect 1 "with_host_lock: gave up after 1 s waiting for $lock, held by another test run on this machine"
}

row "in a folder that is not there" && {
  lock=$work/no-folder/x.lock
  status=0; start || status=$?
  expect 1 "with_host_lock: cannot open or make the lock file $lock: "
}

row "under a plain file" && {
  : >"$work/plain"
  lock=$work/plain/x.lock
  status=0; start || status=$?
  expect 1 "with_host_lock: cannot open or make the lock file $lock: "
}

# Root writes into any folder: this row runs as another user when the tests run as root.
if [ "$(id -u)" -eq 0 ]; then closed_as=other; else closed_as=; fi
row "in a folder it may not write" $closed_as && {
  mkdir "$work/closed"
  chmod 555 "$work/closed"
  lock=$work/closed/x.lock
  status=0; start || status=$?
  expect 1 "with_host_lock: cannot open or make the lock file $lock: "
}

row "another user's, unreadable" other && {
  lock=$work/root-only.lock
  : >"$lock"
  chmod 600 "$lock"
  status=0; start || status=$?
  expect 1 "with_host_lock: cannot open or make the lock file $lock: "
}

if [ "$failures" -ne 0 ]; then
  echo "$failures rows failed"
  exit 1
fi
echo "all rows passed"
