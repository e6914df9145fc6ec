// Test peer: the npm "rtpmidi" package (a Node implementation of the standard network MIDI
// session protocol) driven over stdin/stdout.
//   node node_peer.js <stack address> <stack control port> <own control port>
// stdout: "READY", "CONNECTED" (session up and clocks exchanged), "MIDI <hex bytes>", "DISCONNECTED"
// stdin:  "SEND <hex bytes>", "QUIT"
'use strict';

const readline = require('readline');
const rtpmidi = require('rtpmidi');

const [address, port, ownPort] = process.argv.slice(2);
rtpmidi.logger.level = 'error';

const session = new rtpmidi.Session(Number(ownPort), 'node-peer', 'node-peer', 0, false, 4);
const say = (line) => process.stdout.write(`${line}\n`);
const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0').toUpperCase()).join(' ');

session.on('ready', () => {
  say('READY');
  session.connect({ address, port: Number(port) });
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
