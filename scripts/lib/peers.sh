# Starts the two local peers scripts/run offers the program: the content server with a catalogue
# and the keyboard simulator (a ZRD-QT52 on local MIDI sockets, its file protocol on a free TCP
# port). Sourced, not run:
#   start_peers <content-server> <catalogue folder> <keyboard-simulator> <run folder> \
#       [more simulator options...]
# sets `origin` (the server's address) and `midi_sockets`; stop_peers ends both.
# Each peer reads commands on stdin and ends when it closes: a FIFO held open by this shell on
# file descriptors 7 and 8. Neither function may run in a command substitution: its subshell
# would close the FIFO's writer as it ends, and the peer with it.

peer_pids=()
peer_run=
ready=

# Waits for the peer's READY line and keeps it in `ready`.
start_peer() {
    local name=$1 fd=$2
    shift 2
    mkfifo "$peer_run/$name.in"
    "$@" <"$peer_run/$name.in" >"$peer_run/$name.out" 2>"$peer_run/$name.err" &
    peer_pids+=($!)
    eval "exec $fd>\"\$peer_run/\$name.in\""
    for _ in $(seq 1 100); do
        if ready=$(grep -m1 '^READY' "$peer_run/$name.out"); then
            return 0
        fi
        sleep 0.1
    done
    echo "$name did not start:" >&2
    cat "$peer_run/$name.err" >&2
    return 1
}

start_peers() {
    local server=$1 catalogue=$2 simulator=$3
    peer_run=$4
    shift 4
    start_peer content-server 7 "$server" --fixtures "$catalogue" || return 1
    origin=${ready##* }
    midi_sockets="$peer_run/midi"
    # A free port for the file protocol: the fixed one may be taken by another program.
    start_peer keyboard-simulator 8 "$simulator" --root "$peer_run/keyboard" \
        --midi-sockets "$midi_sockets" --keyboard model=ZRD-QT52,serial=A100 --port 0 "$@" || return 1
}

stop_peers() {
    local fd pid
    for fd in 7 8; do eval "exec $fd>&-" 2>/dev/null || true; done
    for pid in "${peer_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    peer_pids=()
}
