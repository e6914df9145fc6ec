#!/usr/bin/env bash
# The peers scripts/run starts stay up until it stops them: the content server answers the
# program's first request and the simulated keyboard's socket is there. The file protocol's
# usual port is held by another listener meanwhile (when it is free): the simulator takes a
# free one.
#   peers_test.sh <content-server> <catalogue folder> <keyboard-simulator>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
run=$(mktemp -d "${TMPDIR:-/tmp}/peers-test.XXXXXX")
source "$here/../lib/peers.sh"
holder=
# The holder has ended by itself where the port was taken already (by another run's holder).
trap 'stop_peers; [ -z "$holder" ] || kill "$holder" 2>/dev/null || true; rm -rf "$run"' EXIT
python3 -c 'import socket, sys, time
s = socket.socket()
try:
    s.bind(("127.0.0.1", 10501)); s.listen()
except OSError:
    sys.exit(0)
time.sleep(60)' &
holder=$!
sleep 0.2
start_peers "$1" "$2" "$3" "$run"

# A moment for a peer that is about to end to do so.
sleep 0.5
hostport=${origin#http://}
exec 9<>"/dev/tcp/${hostport%:*}/${hostport#*:}"
printf 'GET /listall/style/ZRD-QT52/0 HTTP/1.1\r\nHost: %s\r\nX-Api-Key: test\r\nConnection: close\r\n\r\n' "$hostport" >&9
reply=$(timeout 5 cat <&9 || true)
exec 9<&-
grep -q '^HTTP/1.[01] 200' <<<"$reply" || { echo "content server: $reply" >&2; exit 1; }
grep -q '"item_total"' <<<"$reply" || { echo "no style list: $reply" >&2; exit 1; }
[ -n "$(ls -A "$midi_sockets")" ] || { echo "no keyboard socket in $midi_sockets" >&2; exit 1; }
for pid in "${peer_pids[@]}"; do
    kill -0 "$pid" || { echo "a peer ended before it was stopped" >&2; exit 1; }
done
echo "peers up at $origin and in $midi_sockets"
