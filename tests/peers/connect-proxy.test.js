'use strict';
// Proves the stand-in CONNECT proxy on its own: tunnels that carry bytes both ways, the answer a
// refusing proxy gives, the 502 for a target nobody listens on, and the record of every target.

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const http = require('node:http');
const net = require('node:net');
const path = require('node:path');
const readline = require('node:readline');
const { after, before, describe, test } = require('node:test');

function startProxy(args = []) {
  const child = spawn(process.execPath, [path.join(__dirname, 'connect-proxy.js'), ...args], { stdio: ['pipe', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`connect-proxy.js exited (${code})`)));
    readline.createInterface({ input: child.stdout }).once('line', (line) => resolve({ ...JSON.parse(line), child }));
  });
}

const stopProxy = (proxy) => new Promise((resolve) => {
  proxy.child.once('exit', resolve);
  proxy.child.stdin.end();
});

// Sends CONNECT for `authority`; the proxy's answer head, its body and the socket after it.
function connect(proxy, authority) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port: proxy.port, method: 'CONNECT', path: authority });
    req.once('connect', (res, socket, early) => resolve({ status: res.statusCode, headers: res.headers, socket, early }));
    req.once('error', reject);
    req.end();
  });
}

// Everything the socket brings until it closes.
function drain(socket, first = Buffer.alloc(0)) {
  return new Promise((resolve) => {
    const chunks = [first];
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.once('close', () => resolve(Buffer.concat(chunks).toString('utf8')));
  });
}

function tunnelsOf(proxy) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port: proxy.port, path: '/__control/tunnels' }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => resolve(JSON.parse(Buffer.concat(chunks).toString('utf8'))));
    }).once('error', reject);
  });
}

function closedPort() {
  return new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

describe('stand-in CONNECT proxy', () => {
  let echo;
  before(async () => {
    // Answers each line with "echo:" and the line, then closes after "bye".
    echo = net.createServer((socket) => {
      readline.createInterface({ input: socket }).on('line', (line) => {
        if (line === 'bye') socket.end('echo:bye\n');
        else socket.write(`echo:${line}\n`);
      });
    });
    await new Promise((resolve) => echo.listen(0, '127.0.0.1', resolve));
  });
  after(() => new Promise((resolve) => echo.close(resolve)));

  test('a tunnel carries bytes both ways after the 200 and is recorded', async () => {
    const proxy = await startProxy();
    try {
      const authority = `127.0.0.1:${echo.address().port}`;
      const answer = await connect(proxy, authority);
      assert.equal(answer.status, 200);
      assert.equal(answer.headers['proxy-agent'], 'ombrivale-test-proxy');
      const received = drain(answer.socket, answer.early);
      answer.socket.write('um\nbye\n');
      assert.equal(await received, 'echo:um\necho:bye\n');
      assert.deepEqual(await tunnelsOf(proxy), [authority]);
    } finally {
      await stopProxy(proxy);
    }
  });

  test('refusals and unreachable targets get an answer and no tunnel', async () => {
    const cases = [
      { name: 'refusing proxy', args: ['--refuse', '403'], port: () => echo.address().port, status: 403, body: 'tunnel refused by the proxy' },
      { name: 'nobody listening', args: [], port: closedPort, status: 502, body: '' },
    ];
    for (const c of cases) {
      const proxy = await startProxy(c.args);
      try {
        const authority = `127.0.0.1:${await c.port()}`;
        const answer = await connect(proxy, authority);
        assert.equal(answer.status, c.status, c.name);
        assert.equal(answer.headers['proxy-agent'], 'ombrivale-test-proxy', c.name);
        assert.equal(await drain(answer.socket, answer.early), c.body, c.name);
        assert.deepEqual(await tunnelsOf(proxy), [authority], c.name);
      } finally {
        await stopProxy(proxy);
      }
    }
  });
});
