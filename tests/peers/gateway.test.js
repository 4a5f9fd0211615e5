'use strict';
// Proves the stand-in gateway and device agent on their own: a client written here with node's crypto
// speaks the terminal channel to it (token, HELLO, key agreement, counted AES-256-GCM frames) and
// checks each scenario, the wss variants and the stand-in service's terminal endpoints.

const assert = require('node:assert/strict');
const { execFileSync, spawn } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const { after, before, describe, test } = require('node:test');
const WebSocket = require('ws');

const LABEL = Buffer.from('ombrivale-terminal-v01');
const KIND = { OPEN: 1, DATA: 2, RESIZE: 3, EXIT: 4, PING: 6, PONG: 7, EXEC_CONFIRMED: 8, STDERR: 9, STDIN_EOF: 10 };
const ORIGIN = 'ombrivale-desktop://app';

function startPeer(script, args = []) {
  const child = spawn(process.execPath, [path.join(__dirname, script), ...args], { stdio: ['pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  return new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`${script} exited (${code}): ${stderr}`)));
    readline.createInterface({ input: child.stdout }).once('line', (line) => resolve({ ...JSON.parse(line), child }));
  });
}

const stopPeer = (peer) => new Promise((resolve) => {
  peer.child.once('exit', resolve);
  peer.child.stdin.end();
});

function request(port, method, urlPath, body, headers = {}) {
  return new Promise((resolve, reject) => {
    const text = body === undefined ? '' : JSON.stringify(body);
    const req = http.request({ host: '127.0.0.1', port, method, path: urlPath, headers: { 'Content-Type': 'application/json', ...headers } }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => {
        const raw = Buffer.concat(chunks).toString('utf8');
        resolve({ status: res.statusCode, body: raw === '' ? null : JSON.parse(raw) });
      });
    });
    req.on('error', reject);
    req.end(text);
  });
}

function lengthPrefixed(body) {
  const frame = Buffer.alloc(4 + body.length);
  frame.writeUInt32BE(body.length, 0);
  body.copy(frame, 4);
  return frame;
}

function nonce(direction, counter) {
  const bytes = Buffer.alloc(12);
  bytes[0] = direction;
  bytes.writeBigUInt64BE(BigInt(counter), 4);
  return bytes;
}

function newKeys() {
  const keys = crypto.createECDH('prime256v1');
  keys.generateKeys();
  return keys;
}

// The client's side of the channel, as plainly as possible. Every inbound event is queued: the HELLO
// answer, opened frames (with their counter, and null as payload when the tag fails), text messages
// and the close; `next` hands them out in order.
class Channel {
  constructor(url, token, { origin = ORIGIN, ca, hello, keys = newKeys() } = {}) {
    this.keys = keys;
    this.bpk = this.keys.getPublicKey().toString('base64');
    this.sendCounter = 0;
    this.events = [];
    this.waiters = [];
    this.messages = [];
    this.buffer = Buffer.alloc(0);
    this.answered = false;
    const jti = JSON.parse(Buffer.from(token.grant.split('.')[1], 'base64url')).jti;
    const shared = this.keys.computeSecret(Buffer.from(token.agentPublicKey, 'base64'));
    const okm = Buffer.from(crypto.hkdfSync('sha256', shared, Buffer.from(jti), LABEL, 64));
    this.toAgent = okm.subarray(0, 32);
    this.toClient = okm.subarray(32);
    this.ws = new WebSocket(url, { origin, ca });
    this.ws.on('open', () => {
      this.ws.send(Buffer.from(token.token, 'utf8'));
      const helloText = hello ? hello(this.bpk) : JSON.stringify({ v: 1, grant: token.grant, bpk: this.bpk });
      this.ws.send(lengthPrefixed(Buffer.from(helloText)));
    });
    this.ws.on('message', (data, isBinary) => this.receive(data, isBinary));
    this.ws.on('close', (code, reason) => this.push({ type: 'close', code, reason: reason.toString() }));
    this.ws.on('error', (error) => this.push({ type: 'error', error }));
  }

  push(event) {
    const waiter = this.waiters.shift();
    if (waiter) waiter(event);
    else this.events.push(event);
  }

  receive(data, isBinary) {
    if (!isBinary) return this.push({ type: 'text', text: data.toString() });
    this.messages.push(Buffer.from(data));
    this.buffer = Buffer.concat([this.buffer, data]);
    while (this.buffer.length >= 4) {
      const length = this.buffer.readUInt32BE(0);
      if (length > 32793) {
        this.push({ type: 'oversize', length });
        this.buffer = Buffer.alloc(0);
        return undefined;
      }
      if (this.buffer.length < 4 + length) break;
      const body = this.buffer.subarray(4, 4 + length);
      this.buffer = this.buffer.subarray(4 + length);
      if (!this.answered) {
        this.answered = true;
        this.push({ type: 'hello', json: JSON.parse(body.toString()) });
      } else {
        this.push(this.openFrame(body));
      }
    }
    return undefined;
  }

  openFrame(body) {
    const kind = body[0];
    const counter = Number(body.readBigUInt64BE(1));
    const decipher = crypto.createDecipheriv('aes-256-gcm', this.toClient, nonce(2, counter));
    decipher.setAAD(Buffer.from([kind]));
    decipher.setAuthTag(body.subarray(body.length - 16));
    let payload = null;
    try {
      payload = Buffer.concat([decipher.update(body.subarray(9, body.length - 16)), decipher.final()]);
    } catch {
      // a broken tag: payload stays null
    }
    return { type: 'frame', kind, counter, payload };
  }

  next(timeoutMs = 5000) {
    if (this.events.length) return Promise.resolve(this.events.shift());
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        this.waiters.splice(this.waiters.indexOf(waiter), 1);
        resolve({ type: 'timeout' });
      }, timeoutMs);
      const waiter = (event) => {
        clearTimeout(timer);
        resolve(event);
      };
      this.waiters.push(waiter);
    });
  }

  sealed(kind, payload = '', counter = this.sendCounter++) {
    const cipher = crypto.createCipheriv('aes-256-gcm', this.toAgent, nonce(1, counter));
    cipher.setAAD(Buffer.from([kind]));
    const ciphertext = Buffer.concat([cipher.update(Buffer.from(payload)), cipher.final()]);
    const header = Buffer.alloc(9);
    header[0] = kind;
    header.writeBigUInt64BE(BigInt(counter), 1);
    return lengthPrefixed(Buffer.concat([header, ciphertext, cipher.getAuthTag()]));
  }

  send(kind, payload) {
    this.ws.send(this.sealed(kind, payload));
  }

  open(fields) {
    this.send(KIND.OPEN, JSON.stringify({ cols: 80, rows: 24, term: 'xterm-256color', sealedCredential: 'sealed:e30=', ...fields }));
  }

  // Reads until EXIT, the close or a timeout, answering PINGs as the client must.
  async conversation({ onFrame } = {}) {
    const seen = { stdout: '', stderr: '', kinds: [], exit: null, end: null };
    for (;;) {
      const event = await this.next();
      if (event.type !== 'frame') {
        seen.end = event;
        return seen;
      }
      seen.kinds.push(event.kind);
      if (event.kind === KIND.DATA) seen.stdout += event.payload.toString();
      if (event.kind === KIND.STDERR) seen.stderr += event.payload.toString();
      if (event.kind === KIND.PING) this.send(KIND.PONG);
      if (event.kind === KIND.EXIT) {
        seen.exit = event.payload.toString();
        return seen;
      }
      onFrame?.(event, seen);
    }
  }

  close() {
    this.ws.close();
  }
}

async function sessionsOf(gateway) {
  return (await request(gateway.port, 'GET', '/__control/sessions')).body;
}

async function recordingOf(gateway, channel) {
  await new Promise((resolve) => setTimeout(resolve, 50));
  return (await sessionsOf(gateway)).find((session) => session.hello?.bpk === channel.bpk);
}

async function tokenFor(gateway, scenario, query = {}) {
  const search = new URLSearchParams({ scenario, ...query });
  return (await request(gateway.port, 'GET', `/__control/token?${search}`)).body;
}

// A channel through the handshake, with HELLO_OK checked.
async function connected(gateway, scenario, { command, ...options } = {}) {
  const token = await tokenFor(gateway, scenario, command === undefined ? {} : { command });
  const channel = new Channel(token.proxyAddress, token, options);
  const reply = await channel.next();
  assert.deepEqual(reply, { type: 'hello', json: { v: 1 } });
  return channel;
}

describe('stand-in gateway over ws', () => {
  let gateway;
  before(async () => { gateway = await startPeer('gateway.js'); });
  after(() => stopPeer(gateway));

  test('an interactive echo shell: handshake, frames both ways, resize, pings and exit status', async () => {
    const channel = await connected(gateway, 'echo-shell');
    channel.open({ cols: 100, rows: 30 });
    assert.equal((await channel.next()).payload.toString(), '$ ');
    channel.send(KIND.DATA, 'ls\r');
    channel.send(KIND.RESIZE, '{"cols":120,"rows":40}');
    channel.send(KIND.PING);
    channel.send(KIND.DATA, 'exit 3\r');
    const seen = await channel.conversation();
    assert.equal(seen.stdout, 'ls\r\n$ exit 3\r\n');
    assert.equal(seen.exit, '{"code":"EXITED","exit":3}');
    assert.ok(seen.kinds.includes(KIND.PONG), 'the agent answers PING with PONG');
    channel.close();

    const record = await recordingOf(gateway, channel);
    assert.equal(record.origin, ORIGIN);
    assert.equal(record.protocols, null);
    assert.equal(record.scenario, 'echo-shell');
    assert.deepEqual(Object.keys(record.hello), ['v', 'grant', 'bpk']);
    assert.deepEqual(record.open, { cols: 100, rows: 30, term: 'xterm-256color', sealedCredential: 'sealed:e30=' });
    assert.deepEqual(record.logon, {});
    assert.deepEqual(record.resizes, [{ cols: 120, rows: 40 }]);
    assert.deepEqual(record.frames.map((f) => [f.kind, f.counter]), [['OPEN', 0], ['DATA', 1], ['RESIZE', 2], ['PING', 3], ['DATA', 4]]);
    assert.equal(record.frames[1].text, 'ls\r');
    assert.deepEqual(record.errors, []);
    assert.equal((await recordingOf(gateway, channel)).end.code, 1005, 'closed without a code');
  });

  test('HELLO is answered with HELLO_ERR when the token, the HELLO or the grant is wrong', async () => {
    const good = await tokenFor(gateway, 'echo-shell');
    const other = await tokenFor(gateway, 'echo-shell', { bpk: 'A'.repeat(87) + '=' });
    const cases = [
      { name: 'unknown scenario', token: { ...good, token: 'scenario:nonsense' }, code: 'TOKEN_INVALID' },
      { name: 'not a token of ours', token: { ...good, token: 'abc' }, code: 'TOKEN_INVALID' },
      { name: 'keys out of order', hello: (bpk) => JSON.stringify({ grant: good.grant, v: 1, bpk }), code: 'BAD_HELLO' },
      { name: 'not compact', hello: (bpk) => JSON.stringify({ v: 1, grant: good.grant, bpk }, null, 1), code: 'BAD_HELLO' },
      { name: 'version 2', hello: (bpk) => JSON.stringify({ v: 2, grant: good.grant, bpk }), code: 'BAD_HELLO' },
      { name: 'key not on the curve', hello: () => JSON.stringify({ v: 1, grant: good.grant, bpk: Buffer.alloc(65, 4).toString('base64') }), code: 'BAD_HELLO' },
      { name: 'forged grant', token: { ...good, grant: `${good.grant}x` }, code: 'GRANT_INVALID' },
      { name: 'another key than the token request', token: other, code: 'KEY_MISMATCH' },
    ];
    for (const c of cases) {
      const token = c.token ?? good;
      const channel = new Channel(token.proxyAddress, token, { hello: c.hello });
      assert.deepEqual(await channel.next(), { type: 'hello', json: { v: 1, code: c.code } }, c.name);
      channel.close();
    }
  });

  test('a client that breaks the framing gets a PROTOCOL_ERROR exit and a close', async () => {
    const cases = [
      { name: 'counter out of order', act: (c) => c.ws.send(c.sealed(KIND.DATA, 'x', 5)), error: 'counter 5, expected 1' },
      { name: 'bad tag', act: (c) => { const f = c.sealed(KIND.DATA, 'x'); f[f.length - 1] ^= 1; c.ws.send(f); }, error: 'frame 1 fails authentication' },
      { name: 'two frames in one message', act: (c) => c.ws.send(Buffer.concat([c.sealed(KIND.PING), c.sealed(KIND.PING)])), error: 'a message is not exactly one frame' },
      { name: 'agent-only kind', act: (c) => c.send(KIND.EXIT, '{}'), error: 'kind 4 is not sent by clients' },
      { name: 'end of input in a terminal', act: (c) => c.send(KIND.STDIN_EOF), error: 'STDIN_EOF out of place' },
      { name: 'resize keys swapped', act: (c) => c.send(KIND.RESIZE, '{"rows":1,"cols":2}'), error: 'RESIZE is not {"cols","rows"}' },
      { name: 'second OPEN', act: (c) => c.open({}), error: 'OPEN must be the first frame and only that' },
      { name: 'text message', act: (c) => c.ws.send('hello'), error: 'text message during frames' },
    ];
    for (const c of cases) {
      const channel = await connected(gateway, 'echo-shell');
      channel.open({});
      await channel.next();  // the prompt
      c.act(channel);
      const seen = await channel.conversation();
      assert.equal(seen.exit, JSON.stringify({ code: `PROTOCOL_ERROR: ${c.error}` }), c.name);
      assert.equal((await channel.next()).code, 1002, c.name);
      assert.deepEqual((await recordingOf(gateway, channel)).errors, [c.error], c.name);
    }
  });

  test('a wrong OPEN payload is refused', async () => {
    const channel = await connected(gateway, 'echo-shell');
    channel.send(KIND.OPEN, '{"rows":24,"cols":80,"term":"x","sealedCredential":"s"}');
    const seen = await channel.conversation();
    assert.match(seen.exit, /PROTOCOL_ERROR: OPEN keys rows,cols/);
  });

  test('execution mode runs the stand-in commands after EXEC_CONFIRMED', async () => {
    const input = crypto.randomBytes(3 * 32768 + 5);
    const cases = [
      { name: 'echo', command: 'echo olá mundo', stdout: 'olá mundo\n', exit: 0 },
      { name: 'exit status', command: 'exit 7', stdout: '', exit: 7 },
      { name: 'unknown command', command: 'frobnicate', stderr: 'stand-in: command not found: frobnicate\n', exit: 127 },
      { name: 'cat copies input until its end', command: 'cat', input: ['abc', 'def'], stdout: 'abcdef', exit: 0 },
      {
        name: 'sha256 of a large input, with pings on the way',
        command: 'sha256',
        input: Array.from({ length: 300 }, (_, i) => input.subarray((i * 1000) % input.length, ((i * 1000) % input.length) + 1000)),
      },
    ];
    for (const c of cases) {
      const channel = await connected(gateway, 'echo-shell', { command: c.command });
      channel.open({ command: c.command, tty: true });
      assert.equal((await channel.next()).kind, KIND.EXEC_CONFIRMED, c.name);
      for (const chunk of c.input ?? []) channel.send(KIND.DATA, chunk);
      channel.send(KIND.STDIN_EOF);
      const seen = await channel.conversation();
      if (c.command === 'sha256') {
        const all = Buffer.concat(c.input);
        assert.equal(seen.stdout, `${crypto.createHash('sha256').update(all).digest('hex')} ${all.length}\n`);
        assert.ok(seen.kinds.includes(KIND.PING), 'pings while input streams in');
      } else {
        assert.equal(seen.stdout, c.stdout ?? '', c.name);
        assert.equal(seen.stderr, c.stderr ?? '', c.name);
        assert.equal(seen.exit, JSON.stringify({ code: 'EXITED', exit: c.exit }), c.name);
      }
      const record = await recordingOf(gateway, channel);
      assert.equal(record.open.command, c.command, c.name);
      assert.equal(record.open.tty, true, c.name);
      assert.deepEqual(record.errors, [], c.name);
      channel.close();
    }
  });

  test('execution mode refuses a command the grant does not name, and input before confirmation', async () => {
    const mismatch = await connected(gateway, 'echo-shell', { command: 'echo a' });
    mismatch.open({ command: 'echo b' });
    assert.equal((await mismatch.conversation()).exit, '{"code":"COMMAND_MISMATCH"}');

    const early = await connected(gateway, 'no-confirm', { command: 'cat' });
    early.open({ command: 'cat' });
    early.send(KIND.DATA, 'too early');
    const seen = await early.conversation();
    assert.equal(seen.exit, '{"code":"EXITED","exit":0}');
    await new Promise((resolve) => setTimeout(resolve, 100));
    assert.deepEqual((await recordingOf(gateway, early)).errors, ['input before EXEC_CONFIRMED']);
  });

  test('scripted scenarios send what they promise', async () => {
    const confirmed = KIND.EXEC_CONFIRMED;
    const cases = [
      { name: 'stderr', scenario: 'stderr', command: 'x', kinds: [confirmed, 2, 9, 2, 4], stdout: 'to stdout\nstdout again\n', stderr: 'to stderr\n' },
      { name: 'no-confirm', scenario: 'no-confirm', command: 'x', kinds: [2, 4] },
      { name: 'confirm-twice', scenario: 'confirm-twice', command: 'x', kinds: [confirmed, confirmed], end: 'timeout' },
      { name: 'exit verbatim', scenario: 'exit:{"exit":1.5}', kinds: [4], exit: '{"exit":1.5}' },
      { name: 'exit verbatim in execution', scenario: 'exit:{"code":"IDLE"}', command: 'x', kinds: [confirmed, 4], exit: '{"code":"IDLE"}' },
      { name: 'exit after output', scenario: 'exit-after-output:{"code":"LOGON_FAILED"}', kinds: [2, 4], exit: '{"code":"LOGON_FAILED"}' },
      { name: 'pings', scenario: 'pings', kinds: [6, 7, 2, 4], stdout: 'pong received\r\n' },
      { name: 'close', scenario: 'close', kinds: [2], end: 1000 },
      { name: 'drop', scenario: 'drop', kinds: [2], end: 1006 },
      { name: 'text message', scenario: 'text-message', kinds: [], end: 'text' },
      { name: 'counter skip', scenario: 'counter-skip', kinds: [2, 2], counters: [0, 2], end: 'timeout' },
      { name: 'bad tag', scenario: 'bad-tag', kinds: [2], payloads: [null], end: 'timeout' },
      { name: 'oversize', scenario: 'oversize', kinds: [2], end: 'oversize' },
    ];
    for (const c of cases) {
      const channel = await connected(gateway, c.scenario, { command: c.command });
      channel.open(c.command === undefined ? {} : { command: c.command });
      const frames = [];
      let end;
      for (;;) {
        const event = await channel.next(c.end === 'timeout' ? 700 : 5000);
        if (event.type !== 'frame') {
          end = event;
          break;
        }
        frames.push(event);
        if (event.kind === KIND.PING) channel.send(KIND.PONG);
        if (event.kind === KIND.EXIT) break;
      }
      assert.deepEqual(frames.map((f) => f.kind), c.kinds, c.name);
      const text = (kind) => frames.filter((f) => f.kind === kind).map((f) => f.payload.toString()).join('');
      if (c.stdout) assert.equal(text(KIND.DATA), c.stdout, c.name);
      if (c.stderr) assert.equal(text(KIND.STDERR), c.stderr, c.name);
      if (c.exit) assert.equal(text(KIND.EXIT), c.exit, c.name);
      if (c.counters) assert.deepEqual(frames.map((f) => f.counter), c.counters, c.name);
      if (c.payloads) assert.deepEqual(frames.map((f) => f.payload), c.payloads, c.name);
      if (typeof c.end === 'number') assert.equal(end.code, c.end, c.name);
      if (typeof c.end === 'string') assert.equal(end.type, c.end, c.name);
      if (c.scenario === 'oversize') assert.equal(end.length, 32794);
      channel.close();
    }
  });

  test('frames are split across messages, coalesced into one, and sent along with the HELLO answer', async () => {
    const split = await connected(gateway, 'split');
    split.open({});
    const splitSeen = await split.conversation();
    assert.equal(splitSeen.stdout, 'split frame\r\n');
    assert.deepEqual(split.messages.slice(1, 4).map((m) => m.length), [2, 8, 4 + 25 + 13 - 10]);

    const coalesced = await connected(gateway, 'coalesce');
    coalesced.open({});
    const seen = await coalesced.conversation();
    assert.equal(seen.stdout, 'one\r\ntwo\r\nthree\r\n');
    assert.equal(seen.exit, '{"code":"EXITED","exit":0}');
    assert.equal(coalesced.messages.length, 3, 'HELLO answer, three frames and a piece, the rest');

    const token = await tokenFor(gateway, 'hello-coalesced');
    const early = new Channel(token.proxyAddress, token);
    assert.deepEqual(await early.next(), { type: 'hello', json: { v: 1 } });
    const first = await early.next();
    assert.deepEqual([first.counter, first.payload.toString()], [0, 'early\r\n']);
    assert.equal(early.messages.length, 1, 'the frame came in the HELLO answer message');
    early.open({});
    const rest = await early.conversation();
    assert.equal(rest.stdout, 'late\r\n');
    assert.equal(rest.exit, '{"code":"EXITED","exit":0}');
  });

  test('the HELLO answer can be withheld, replaced or refused with a close', async () => {
    const cases = [
      { name: 'silent', scenario: 'silent', event: { type: 'timeout' } },
      { name: 'reply verbatim', scenario: 'hello-reply:{"v":1.0}', event: { type: 'hello', json: { v: 1 } }, raw: '{"v":1.0}' },
      { name: 'close', scenario: 'hello-close', event: { type: 'close', code: 4000, reason: 'stand-in refuses' } },
    ];
    for (const c of cases) {
      const token = await tokenFor(gateway, c.scenario);
      const channel = new Channel(token.proxyAddress, token);
      assert.deepEqual(await channel.next(600), c.event, c.name);
      if (c.raw) assert.equal(channel.messages[0].subarray(4).toString(), c.raw);
      channel.close();
    }
  });

  test('a stream of output arrives whole, in full frames, and is recorded', async () => {
    const bytes = 3 * 1024 * 1024 + 100;
    const channel = await connected(gateway, 'stream:' + bytes, { command: 'cat' });
    channel.open({ command: 'cat' });
    const pattern = Buffer.from(Array.from({ length: 32768 }, (_, i) => i % 251));
    let total = 0;
    let counter = 0;
    const seen = await channel.conversation({
      onFrame: (frame) => {
        assert.equal(frame.counter, counter++);
        if (frame.kind !== KIND.DATA) return;
        total += frame.payload.length;
        assert.ok(frame.payload.length === 32768 || total === bytes);
        assert.ok(frame.payload.equals(pattern.subarray(0, frame.payload.length)));
      },
    });
    assert.equal(seen.exit, '{"code":"EXITED","exit":0}');
    assert.equal(total, bytes);
    assert.equal((await recordingOf(gateway, channel)).streamed, bytes);
  });
});

describe('stand-in gateway over wss', () => {
  let folder;
  const gateways = {};
  before(async () => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gateway-ca-'));
    execFileSync(path.join(__dirname, 'make-test-ca.sh'), [folder]);
    for (const name of ['trusted', 'untrusted', 'wrong-host']) {
      gateways[name] = await startPeer('gateway.js', ['--tls-cert', path.join(folder, `${name}.pem`), '--tls-key', path.join(folder, `${name}.key`)]);
    }
  });
  after(async () => {
    await Promise.all(Object.values(gateways).map(stopPeer));
    fs.rmSync(folder, { recursive: true, force: true });
  });

  test('only the certificate signed by the trusted CA for this host passes verification', async () => {
    const ca = fs.readFileSync(path.join(folder, 'ca.pem'));
    const cases = [
      { name: 'trusted', host: '127.0.0.1', ok: true },
      { name: 'trusted', host: 'localhost', ok: true },
      { name: 'untrusted', host: '127.0.0.1', error: 'UNABLE_TO_VERIFY_LEAF_SIGNATURE' },
      { name: 'wrong-host', host: '127.0.0.1', error: 'ERR_TLS_CERT_ALTNAME_INVALID' },
    ];
    for (const c of cases) {
      const gateway = gateways[c.name];
      const token = await tokenFor(gateway, 'echo-shell');
      assert.equal(token.proxyAddress, `wss://127.0.0.1:${gateway.port}`, 'control answers in the clear');
      const channel = new Channel(`wss://${c.host}:${gateway.port}`, token, { ca });
      const event = await channel.next();
      if (c.ok) {
        assert.deepEqual(event, { type: 'hello', json: { v: 1 } }, `${c.name} ${c.host}`);
      } else {
        assert.equal(event.type, 'error', c.name);
        assert.equal(event.error.code, c.error, c.name);
      }
      channel.close();
    }
  });

  test('a TLS gateway takes no WebSocket in the clear', async () => {
    const gateway = gateways.trusted;
    const token = await tokenFor(gateway, 'echo-shell');
    const channel = new Channel(`ws://127.0.0.1:${gateway.port}`, token);
    assert.equal((await channel.next()).type, 'error');
  });
});

describe('stand-in service: terminal token and logon report', () => {
  let gateway;
  let service;
  const auth = { Authorization: 'Bearer test-token' };
  const keys = newKeys();
  const bpk = keys.getPublicKey().toString('base64');
  const tokenPath = '/api/v1/workspaces/acme/connections/srv-linux/token';
  const authPath = '/api/v1/workspaces/acme/connections/srv-linux/auth';

  before(async () => {
    [gateway, service] = await Promise.all([startPeer('gateway.js'), startPeer('service.js')]);
  });
  after(() => Promise.all([stopPeer(gateway), stopPeer(service)]));

  test('hands out a token for the scenario the test asked for, which the gateway accepts', async () => {
    await request(service.port, 'POST', '/__control/reset', {});
    const address = `ws://127.0.0.1:${gateway.port}`;
    assert.equal((await request(service.port, 'POST', '/__control/terminal', { scenario: 'echo-shell', gateway: address })).status, 204);
    const answer = await request(service.port, 'POST', tokenPath, { credentialId: 'cred-1', browserPublicKey: bpk, command: 'echo oi' }, auth);
    assert.equal(answer.status, 200);
    assert.deepEqual(Object.keys(answer.body), ['token', 'proxyAddress', 'grant', 'agentPublicKey', 'sealedCredential']);
    assert.equal(answer.body.token, 'scenario:echo-shell');
    assert.equal(answer.body.proxyAddress, address);

    const channel = new Channel(address, answer.body, { keys });
    assert.deepEqual(await channel.next(), { type: 'hello', json: { v: 1 } });
    channel.open({ sealedCredential: answer.body.sealedCredential, command: 'echo oi' });
    const seen = await channel.conversation();
    assert.deepEqual([seen.kinds[0], seen.stdout, seen.exit], [KIND.EXEC_CONFIRMED, 'oi\n', '{"code":"EXITED","exit":0}']);
    assert.deepEqual((await recordingOf(gateway, channel)).logon, { credentialId: 'cred-1' });
    channel.close();

    const otherKey = new Channel(address, answer.body);
    assert.deepEqual(await otherKey.next(), { type: 'hello', json: { v: 1, code: 'KEY_MISMATCH' } }, 'the grant binds the key');
    otherKey.close();
  });

  test('refuses token requests the service would refuse', async () => {
    await request(service.port, 'POST', '/__control/reset', {});
    const cases = [
      { name: 'no gateway configured yet', body: { credentialId: 'cred-1', browserPublicKey: bpk }, status: 503, code: 'GATEWAY_UNAVAILABLE' },
      { name: 'unknown stored credential', setUp: true, body: { credentialId: 'nope', browserPublicKey: bpk }, status: 404, code: 'CREDENTIAL_NOT_FOUND' },
      { name: 'logon keys out of order', setUp: true, body: { domain: '', username: 'u', password: 'p', store: false, browserPublicKey: bpk }, status: 400, code: 'INVALID_BODY' },
      { name: 'no public key', setUp: true, body: { credentialId: 'cred-1' }, status: 400, code: 'INVALID_BODY' },
      { name: 'not a terminal', setUp: true, path: '/api/v1/workspaces/acme/connections/win-desk/token', body: { credentialId: 'cred-1', browserPublicKey: bpk }, status: 404, code: 'NOT_FOUND' },
      { name: 'another token', setUp: true, headers: { Authorization: 'Bearer x' }, body: {}, status: 401, code: 'UNAUTHORIZED' },
    ];
    for (const c of cases) {
      if (c.setUp) await request(service.port, 'POST', '/__control/terminal', { scenario: 'echo-shell', gateway: 'ws://127.0.0.1:1' });
      const answer = await request(service.port, 'POST', c.path ?? tokenPath, c.body, c.headers ?? auth);
      assert.deepEqual([answer.status, answer.body?.code], [c.status, c.code], c.name);
    }
  });

  test('a typed credential asked to be stored is saved once the device accepts it', async () => {
    await request(service.port, 'POST', '/__control/reset', {});
    await request(service.port, 'POST', '/__control/terminal', { scenario: 'echo-shell', gateway: 'ws://127.0.0.1:1' });
    const typed = { username: 'root', domain: '', password: 's3cr3t', store: true, browserPublicKey: bpk };
    const token = (await request(service.port, 'POST', tokenPath, typed, auth)).body;
    const sealed = JSON.parse(Buffer.from(token.sealedCredential.slice('sealed:'.length), 'base64'));
    assert.deepEqual(sealed, { username: 'root', domain: '', password: 's3cr3t', store: true });

    const rejected = await request(service.port, 'POST', authPath, { resultCode: 'CREDENTIAL_REJECTED' }, auth);
    assert.equal(rejected.status, 204);
    await request(service.port, 'POST', tokenPath, typed, auth);
    const accepted = await request(service.port, 'POST', authPath, { resultCode: 'OK' }, auth);
    assert.equal(accepted.status, 200);
    assert.deepEqual(Object.keys(accepted.body.credential), ['id', 'username', 'domain']);
    assert.equal(accepted.body.credential.username, 'root');
    const catalog = (await request(service.port, 'GET', '/api/v1/workspaces/acme/catalog', undefined, auth)).body;
    assert.deepEqual(catalog.items.find((item) => item.id === 'srv-linux').credential, accepted.body.credential);

    const bad = await request(service.port, 'POST', authPath, { resultCode: 'MAYBE' }, auth);
    assert.deepEqual([bad.status, bad.body.code], [400, 'INVALID_BODY']);
    const again = await request(service.port, 'POST', authPath, { resultCode: 'OK' }, auth);
    assert.equal(again.status, 204, 'nothing left to store');
  });
});
