// Stand-in of a company's HTTP proxy for the tests: every CONNECT request (how a client reaches an
// https address through a proxy) gets a tunnel to its target, announced by "200 Connection
// established" with a header of the proxy's own, and the bytes are relayed both ways. Only node:
// built-ins, so it runs without npm install.
//
//   node connect-proxy.js [--port N] [--refuse STATUS]    prints {"port":N} once listening on 127.0.0.1
//
// With --refuse every CONNECT is answered with STATUS, a header and a short body, and no tunnel, as
// a proxy that forbids the destination does. A target nobody listens on gets 502. Plain requests
// are for the control endpoint GET /__control/tunnels: the target of every CONNECT so far
// ("host:port"), in order. Names under .localhost reach this machine (RFC 6761), so a test can
// name a server that the client does not take for its own loopback. It exits when stdin closes or
// on SIGTERM.
'use strict';

const http = require('node:http');
const net = require('node:net');

const PROXY_HEADER = 'Proxy-Agent: ombrivale-test-proxy';

const tunnels = [];

function argument(name) {
  const index = process.argv.indexOf(name);
  return index >= 0 ? process.argv[index + 1] : undefined;
}

const refuse = argument('--refuse') === undefined ? null : Number(argument('--refuse'));

// A complete answer written on the raw socket: after CONNECT node's own response object is gone.
function head(status, body = '') {
  return `HTTP/1.1 ${status} ${http.STATUS_CODES[status] ?? 'Unknown'}\r\n${PROXY_HEADER}\r\n` +
    `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
}

// "host:port", the host of an IPv6 address in brackets.
function target(authority) {
  const colon = authority.lastIndexOf(':');
  return { host: authority.slice(0, colon).replace(/^\[(.*)\]$/, '$1'), port: Number(authority.slice(colon + 1)) };
}

function tunnel(req, client, early) {
  tunnels.push(req.url);
  client.on('error', () => {});
  if (refuse !== null) {
    client.end(head(refuse, 'tunnel refused by the proxy'));
    return;
  }
  const { host, port } = target(req.url);
  const upstream = net.connect(port, host.endsWith('.localhost') ? '127.0.0.1' : host);
  upstream.once('error', () => client.end(head(502)));
  upstream.once('connect', () => {
    upstream.removeAllListeners('error');
    upstream.on('error', () => client.destroy());
    client.on('close', () => upstream.destroy());
    client.write(`HTTP/1.1 200 Connection established\r\n${PROXY_HEADER}\r\n\r\n`);
    upstream.write(early);
    upstream.pipe(client);
    client.pipe(upstream);
  });
}

function answerControl(req, res) {
  const found = req.method === 'GET' && req.url === '/__control/tunnels';
  const body = Buffer.from(JSON.stringify(found ? tunnels : { code: 'NOT_FOUND' }));
  res.writeHead(found ? 200 : 404, { 'Content-Type': 'application/json', 'Content-Length': body.length });
  res.end(body);
}

const server = http.createServer(answerControl);
server.on('connect', tunnel);

server.listen(Number(argument('--port') ?? 0), '127.0.0.1', () => {
  process.stdout.write(JSON.stringify({ port: server.address().port }) + '\n');
});

process.stdin.on('end', () => process.exit(0));
process.stdin.on('close', () => process.exit(0));
process.stdin.resume();
process.on('SIGTERM', () => process.exit(0));
