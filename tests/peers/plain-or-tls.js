'use strict';
// One loopback port for plain HTTP and TLS at once, for stand-ins whose control endpoints answer in
// the clear while the client under test speaks TLS to them: a TLS connection starts with the
// handshake record type 0x16, anything else is plain text.

const fs = require('node:fs');
const net = require('node:net');

// {cert, key} from --tls-cert FILE --tls-key FILE (make-test-ca.sh makes throwaway ones); null
// without them.
function tlsFromArguments(argv) {
  const value = (name) => {
    const index = argv.indexOf(name);
    return index >= 0 ? argv[index + 1] : undefined;
  };
  if (!value('--tls-cert')) return null;
  return { cert: fs.readFileSync(value('--tls-cert')), key: fs.readFileSync(value('--tls-key')) };
}

// A listener handing each connection to `secure` (an https server) when it starts a TLS handshake
// and there is one, else to `plain`.
function plainOrTlsListener(plain, secure) {
  return net.createServer((socket) => {
    socket.once('data', (chunk) => {
      socket.pause();
      socket.unshift(chunk);
      (secure && chunk[0] === 0x16 ? secure : plain).emit('connection', socket);
      process.nextTick(() => socket.resume());
    });
    socket.on('error', () => {});
  });
}

module.exports = { plainOrTlsListener, tlsFromArguments };
