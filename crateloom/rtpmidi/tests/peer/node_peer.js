// Test peer: the npm "rtpmidi" package (a Node implementation of the standard network MIDI
// session protocol) driven over stdin/stdout.
//   node node_peer.js <stack address> <stack control port> <own control port>
//                     [--bind <own address>] [--play-at-once <n>]
// --bind: the address of its sockets (default: any), e.g. 127.0.0.2 to be a peer on loopback.
// --play-at-once: invites at once, and plays n notes (90 30 64, 90 31 64, ...) when the
//   data-port 'O''K' arrives: the first at once, then one every millisecond or so.
// stdout: "READY", "CONNECTED" (session up and clocks exchanged), "MIDI <hex bytes>", "DISCONNECTED"
// stdin:  "SEND <hex bytes>", "QUIT"
'use strict';

const dgram = require('dgram');
const readline = require('readline');
const rtpmidi = require('rtpmidi');

const [address, port, ownPort, ...options] = process.argv.slice(2);
const option = (name) => {
  const at = options.indexOf(name);
  return at >= 0 ? options[at + 1] : undefined;
};
const bindAddress = option('--bind');
const playAtOnce = Number(option('--play-at-once') || 0);
rtpmidi.logger.level = 'error';

if (bindAddress) {
  // The package binds its sockets to every address; the stack takes no peer on its own address.
  const bind = dgram.Socket.prototype.bind;
  dgram.Socket.prototype.bind = function bindTo(socketPort, ...rest) {
    return bind.call(this, socketPort, bindAddress, ...rest);
  };
}

const session = new rtpmidi.Session(Number(ownPort), 'node-peer', 'node-peer', 0, false, 4);
const say = (line) => process.stdout.write(`${line}\n`);
const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0').toUpperCase()).join(' ');

// The package holds outgoing MIDI until its first clock exchange (1.5 s after the data-port
// 'O''K'); a peer that plays at once does not wait for it.
const play = (stream) => {
  if (stream.latency === null) stream.latency = 0;
  if (stream.timeDifference === null) stream.timeDifference = 0;
  // Each note in a packet of its own, sent when it is played (bundled notes lose their order).
  session.bundle = false;
  const playFrom = (i) => {
    if (i < playAtOnce) {
      session.sendMessage(session.startTime + session.now(), [0x90, 0x30 + i, 0x64]);
      setTimeout(() => playFrom(i + 1), 1);
    }
  };
  // The stream takes the data endpoint just after it reports the 'O''K'.
  process.nextTick(() => playFrom(0));
};

session.on('ready', () => {
  say('READY');
  session.connect({ address, port: Number(port) });
  if (playAtOnce > 0) {
    const stream = session.streams[session.streams.length - 1];
    stream.once('established', () => play(stream));
    // The package's first invitation waits 1.5 s.
    stream.sendInvitation({ address, port: Number(port) });
  }
});
// The package drops outgoing MIDI until its first clock exchange is done, so CONNECTED waits
// for that too.
session.on('streamAdded', ({ stream }) => {
  const poll = setInterval(() => {
    if (stream.latency !== null && stream.timeDifference !== null) {
      clearInterval(poll);
      say('CONNECTED');
    }
  }, 5);
});
session.on('streamRemoved', () => say('DISCONNECTED'));
session.on('message', (deltaTime, message) => say(`MIDI ${hex(message)}`));
session.on('error', (err) => say(`ERROR ${err.message}`));

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  if (line.startsWith('SEND ')) {
    // An array (not a Buffer) with an absolute time is the form the package handles.
    const bytes = line.slice(5).trim().split(/\s+/).map((b) => parseInt(b, 16));
    session.sendMessage(session.startTime + session.now(), bytes);
  } else if (line === 'QUIT') {
    session.end(() => process.exit(0));
    setTimeout(() => process.exit(0), 500);
  }
}).on('close', () => process.exit(0));

session.start();
