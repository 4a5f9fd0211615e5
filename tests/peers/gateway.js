// Stand-in of the service's WebSocket gateway and of the device agent behind it, in one process: it
// takes the terminal token, answers HELLO, agrees the session keys and then speaks counted
// AES-256-GCM frames both ways. The token names the scenario the agent plays, so one gateway serves
// every test:
//
//   node gateway.js [--port N] [--tls-cert F --tls-key K]    prints {"port":N} once listening
//
// With a certificate (make-test-ca.sh makes throwaway ones) WebSocket upgrades need TLS (wss); the
// control endpoints answer on the same port with or without TLS. It exits when stdin closes or on SIGTERM.
//
// Tokens are "scenario:<name>" or "scenario:<name>:<argument>":
//   echo-shell            interactive: prompt "$ ", echoes input, the line "exit [n]" ends with
//                         EXIT {"code":"EXITED","exit":n}; with a command: runs the stand-in command
//                         (cat, sha256, echo <text>, exit <n>, sleep; others exit 127)
//   stderr                output on DATA and STDERR, then exit 0
//   no-confirm            execution without EXEC_CONFIRMED (an old agent)
//   confirm-twice         EXEC_CONFIRMED twice
//   exit:<json>           an EXIT frame holding <json> verbatim right after OPEN
//   exit-after-output:<json>  one line of output first
//   pings                 a PING and an unsolicited PONG; once the client's PONG comes, output and exit 0
//   split                 a DATA frame cut across three messages, 300 ms apart
//   coalesce              three DATA frames and the start of EXIT in one message, the rest later
//   hello-coalesced       a DATA frame and the start of another in the message holding HELLO's answer
//                         (interactive only)
//   oversize              a full 32768-byte DATA frame, then a length prefix of 32794
//   counter-skip          the second DATA frame skips a counter
//   bad-tag               a DATA frame whose tag is broken
//   text-message          a WebSocket text message
//   close                 output, then a clean WebSocket close (1000)
//   drop                  output, then the TCP connection is cut
//   close-behind-output   output and a clean close (1000) in one write to the socket, so that the
//                         client reads them together
//   silent                never answers HELLO
//   hello-reply:<json>    answers HELLO with <json> verbatim
//   hello-close[:<reason>] closes (4000, with <reason>, else "stand-in refuses") instead of answering HELLO
//   stream:<bytes>        <bytes> of output as fast as the client takes it (byte i of each frame is
//                         i % 251), then exit 0
//   stall                 output "stalled\r\n", then never reads again, like a hung gateway: once the
//                         socket buffers fill, the client's sends wait
// In execution mode (an OPEN with a command) every scenario but no-confirm confirms first.
//
// Control endpoints (plain JSON):
//   GET /__control/sessions   what each connection received, in connection order: token, scenario,
//       origin, protocols, path, hello, jti, open, logon (the sealed credential, opened), frames
//       [{kind, counter, size, text, base64 (DATA, first MiB), json (OPEN, RESIZE)}], resizes,
//       streamed (bytes), errors (what the client got wrong), end {by, code, reason}
//   GET /__control/token?scenario=NAME[&command=C][&bpk=B]   a terminal token for this gateway
'use strict';

const crypto = require('node:crypto');
const http = require('node:http');
const https = require('node:https');
const { WebSocketServer } = require('ws');
const { plainOrTlsListener, tlsFromArguments } = require('./plain-or-tls');
const { agentKey, readGrant, openSealedCredential, terminalToken } = require('./terminal-grant');

const PROTOCOL_LABEL = Buffer.from('ombrivale-terminal-v01', 'ascii');
const MAX_PAYLOAD = 32768;
const MAX_BODY = 1 + 8 + MAX_PAYLOAD + 16;
const MAX_JSON = 16384;
const TO_AGENT = 1;
const TO_CLIENT = 2;
const KIND = { OPEN: 1, DATA: 2, RESIZE: 3, EXIT: 4, PING: 6, PONG: 7, EXEC_CONFIRMED: 8, STDERR: 9, STDIN_EOF: 10 };
const KIND_NAME = Object.fromEntries(Object.entries(KIND).map(([name, kind]) => [kind, name]));
const FROM_CLIENT = new Set([KIND.OPEN, KIND.DATA, KIND.RESIZE, KIND.PING, KIND.PONG, KIND.STDIN_EOF]);
// Beyond this much recorded input per session only sizes are kept (big uploads stay cheap).
const RECORDED_DATA_LIMIT = 1 << 20;
// Streaming: frames written to the socket at once, and frames in flight at most.
const STREAM_BURST = 8;
const STREAM_BACKLOG = 64;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One unfragmented, unmasked WebSocket frame as a server writes it (payloads under 64 KiB).
function webSocketFrame(opcode, payload) {
  const head = payload.length < 126 ? Buffer.from([0x80 | opcode, payload.length]) : Buffer.from([0x80 | opcode, 126, payload.length >> 8, payload.length & 0xff]);
  return Buffer.concat([head, payload]);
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
  bytes.writeBigUInt64BE(counter, 4);
  return bytes;
}

function sessionKeys(bpk, jti) {
  const shared = agentKey.computeSecret(bpk);
  const okm = Buffer.from(crypto.hkdfSync('sha256', shared, Buffer.from(jti, 'utf8'), PROTOCOL_LABEL, 64));
  return { toAgent: okm.subarray(0, 32), toClient: okm.subarray(32) };
}

// Written straight into the frame: the output stream seals every byte it sends.
function seal(key, kind, counter, payload) {
  const frame = Buffer.allocUnsafe(4 + 9 + payload.length + 16);
  frame.writeUInt32BE(9 + payload.length + 16, 0);
  frame[4] = kind;
  frame.writeBigUInt64BE(counter, 5);
  const cipher = crypto.createCipheriv('aes-256-gcm', key, nonce(TO_CLIENT, counter));
  cipher.setAAD(frame.subarray(4, 5));
  let at = 13 + cipher.update(payload).copy(frame, 13);
  at += cipher.final().copy(frame, at);
  cipher.getAuthTag().copy(frame, at);
  return frame;
}

// The payload, or null when the tag does not match.
function open(key, kind, counter, sealed) {
  const decipher = crypto.createDecipheriv('aes-256-gcm', key, nonce(TO_AGENT, counter));
  decipher.setAAD(Buffer.from([kind]));
  decipher.setAuthTag(sealed.subarray(sealed.length - 16));
  try {
    return Buffer.concat([decipher.update(sealed.subarray(0, sealed.length - 16)), decipher.final()]);
  } catch {
    return null;
  }
}

const isInteger = (value, max) => Number.isInteger(value) && value >= 0 && value <= max;
const sameKeys = (object, keys) => JSON.stringify(Object.keys(object)) === JSON.stringify(keys);

// The JSON object in `text`, or null unless it is an object written compactly (as the client must).
function compactObject(text) {
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return null;
  return JSON.stringify(value) === text ? value : null;
}

// Why an OPEN payload breaks the format, or null when it is right.
function openProblem(open) {
  if (open === null) return 'OPEN is not a compact JSON object';
  const keys = ['cols', 'rows', 'term', 'sealedCredential'];
  if (open.command !== undefined) keys.push('command');
  if (open.tty !== undefined) keys.push('tty');
  if (!sameKeys(open, keys)) return `OPEN keys ${Object.keys(open)}`;
  if (!isInteger(open.cols, 65535) || !isInteger(open.rows, 65535)) return 'OPEN size is not two u16';
  if (typeof open.term !== 'string' || typeof open.sealedCredential !== 'string') return 'OPEN texts are not strings';
  if (open.command !== undefined && typeof open.command !== 'string') return 'OPEN command is not a string';
  if (open.tty !== undefined && (open.tty !== true || open.command === undefined)) return 'OPEN tty without command, or false';
  return null;
}

// ---- one connection: gateway handshake, then the agent's side of the session ----

class Session {
  constructor(ws, req, record) {
    this.ws = ws;
    this.record = record;
    this.phase = 'token';
    this.sendCounter = 0n;
    this.receiveCounter = 0n;
    this.recordedData = 0;
    this.handlers = {};
    record.origin = req.headers.origin ?? null;
    record.protocols = req.headers['sec-websocket-protocol'] ?? null;
    record.path = req.url;
    ws.on('message', (data, isBinary) => this.receive(data, isBinary));
    ws.on('close', (code, reason) => {
      if (!record.end) record.end = { by: 'client', code, reason: reason.toString('utf8') };
    });
    ws.on('error', (error) => this.violation(`WebSocket: ${error.message}`));
  }

  get isExec() {
    return this.record.open?.command !== undefined;
  }

  receive(data, isBinary) {
    try {
      if (!isBinary) return this.fatal(`text message during ${this.phase}`);
      if (this.phase === 'token') return this.takeToken(data);
      if (this.phase === 'hello') return this.takeHello(data);
      if (this.phase === 'frames') return this.takeFrame(data);
    } catch (error) {
      this.violation(`stand-in failure: ${error.stack}`);
    }
  }

  takeToken(data) {
    this.record.token = data.toString('utf8');
    const match = /^scenario:([a-z-]+)(?::([\s\S]*))?$/.exec(this.record.token);
    this.scenario = match && scenarios[match[1]];
    this.argument = match?.[2] ?? '';
    this.record.scenario = this.scenario ? match[1] : null;
    this.phase = 'hello';
  }

  takeHello(data) {
    this.phase = 'hello-answered';
    const problem = this.helloProblem(data);
    if (problem) return this.sendClear({ v: 1, code: problem });
    const { toAgent, toClient } = sessionKeys(Buffer.from(this.record.hello.bpk, 'base64'), this.grant.jti);
    this.toAgentKey = toAgent;
    this.toClientKey = toClient;
    this.phase = 'frames';
    if (this.scenario.hello) return this.scenario.hello(this);
    this.sendClear({ v: 1 });
  }

  // The HELLO_ERR code for a wrong HELLO or token, or null.
  helloProblem(data) {
    if (data.length < 4 || data.readUInt32BE(0) !== data.length - 4) return this.refuse('BAD_HELLO', 'HELLO is not one clear frame');
    if (data.length - 4 > MAX_JSON) return this.refuse('BAD_HELLO', 'HELLO over 16384 bytes');
    const hello = compactObject(data.subarray(4).toString('utf8'));
    this.record.hello = hello ?? { raw: data.subarray(4).toString('utf8') };
    if (!hello || !sameKeys(hello, ['v', 'grant', 'bpk']) || hello.v !== 1) return this.refuse('BAD_HELLO', 'HELLO is not {"v":1,"grant","bpk"}');
    const bpk = typeof hello.bpk === 'string' && /^[A-Za-z0-9+/]{87}=$/.test(hello.bpk) ? Buffer.from(hello.bpk, 'base64') : null;
    if (!bpk || bpk.length !== 65 || bpk[0] !== 4) return this.refuse('BAD_HELLO', 'bpk is not an uncompressed P-256 key');
    try {
      agentKey.computeSecret(bpk);
    } catch {
      return this.refuse('BAD_HELLO', 'bpk is not on the curve');
    }
    if (!this.scenario) return this.refuse('TOKEN_INVALID', 'unknown token');
    this.grant = readGrant(hello.grant);
    if (!this.grant) return this.refuse('GRANT_INVALID', 'grant not issued by the stand-in');
    this.record.jti = this.grant.jti;
    if (this.grant.bpk !== undefined && this.grant.bpk !== hello.bpk) return this.refuse('KEY_MISMATCH', 'bpk differs from the token request');
    return null;
  }

  refuse(code, why) {
    this.violation(why);
    return code;
  }

  sendClear(value) {
    this.ws.send(lengthPrefixed(Buffer.from(JSON.stringify(value))));
  }

  takeFrame(data) {
    if (data.length < 4 || data.readUInt32BE(0) !== data.length - 4) return this.fatal('a message is not exactly one frame');
    const body = data.subarray(4);
    if (body.length < 25 || body.length > MAX_BODY) return this.fatal(`frame body of ${body.length} bytes`);
    const kind = body[0];
    const counter = body.readBigUInt64BE(1);
    const frame = { kind: KIND_NAME[kind] ?? kind, counter: Number(counter), size: body.length - 25 };
    this.record.frames.push(frame);
    if (counter !== this.receiveCounter) return this.fatal(`counter ${counter}, expected ${this.receiveCounter}`);
    this.receiveCounter++;
    const payload = open(this.toAgentKey, kind, counter, body.subarray(9));
    if (payload === null) return this.fatal(`frame ${counter} fails authentication`);
    if (!FROM_CLIENT.has(kind)) return this.fatal(`kind ${kind} is not sent by clients`);
    if ((kind === KIND.OPEN) !== (counter === 0n)) return this.fatal('OPEN must be the first frame and only that');
    this.describe(frame, kind, payload);
    this.dispatch(kind, payload);
  }

  describe(frame, kind, payload) {
    if (kind === KIND.DATA && this.recordedData + payload.length <= RECORDED_DATA_LIMIT) {
      this.recordedData += payload.length;
      frame.text = payload.toString('utf8');
      frame.base64 = payload.toString('base64');
    }
    if (kind === KIND.OPEN || kind === KIND.RESIZE) frame.json = payload.toString('utf8');
  }

  dispatch(kind, payload) {
    const emptyKinds = [KIND.PING, KIND.PONG, KIND.STDIN_EOF];
    if (emptyKinds.includes(kind) && payload.length !== 0) return this.fatal(`${KIND_NAME[kind]} with a payload`);
    switch (kind) {
      case KIND.OPEN:
        return this.takeOpen(payload);
      case KIND.RESIZE: {
        const size = compactObject(payload.toString('utf8'));
        if (!size || !sameKeys(size, ['cols', 'rows']) || !isInteger(size.cols, 65535) || !isInteger(size.rows, 65535)) {
          return this.fatal('RESIZE is not {"cols","rows"}');
        }
        this.record.resizes.push(size);
        return undefined;
      }
      case KIND.PING:
        return this.send(KIND.PONG);
      case KIND.PONG:
        return this.handlers.pong?.();
      case KIND.DATA:
        if (this.isExec && !this.confirmed) return this.fatal('input before EXEC_CONFIRMED');
        if (this.inputEnded) return this.fatal('DATA after STDIN_EOF');
        return this.handlers.data?.(payload);
      case KIND.STDIN_EOF:
        if (!this.isExec || !this.confirmed || this.inputEnded) return this.fatal('STDIN_EOF out of place');
        this.inputEnded = true;
        return this.handlers.stdinEof?.();
      default:
        return undefined;
    }
  }

  takeOpen(payload) {
    const openPayload = compactObject(payload.toString('utf8'));
    const problem = openProblem(openPayload);
    if (problem) return this.fatal(problem);
    this.record.open = openPayload;
    this.record.logon = openSealedCredential(openPayload.sealedCredential);
    if ((this.grant.cmd ?? null) !== (openPayload.command ?? null)) return this.exit({ code: 'COMMAND_MISMATCH' });
    // Scenarios that react to the client return their handlers at once, so no frame can slip past
    // them; the scripted ones run on by themselves.
    const result = this.scenario.run(this, this.argument);
    if (result instanceof Promise) result.catch((error) => this.violation(`stand-in failure: ${error.stack}`));
    else this.handlers = result ?? {};
    return undefined;
  }

  // Seals the next agent frame without sending it (scenarios that cut or join messages use this).
  frame(kind, payload = Buffer.alloc(0)) {
    return seal(this.toClientKey, kind, this.sendCounter++, Buffer.from(payload));
  }

  // Resolves once the message is handed to the socket, so streaming can keep a bounded backlog.
  sendRaw(bytes) {
    return new Promise((resolve) => this.ws.send(bytes, () => resolve()));
  }

  send(kind, payload) {
    return this.sendRaw(this.frame(kind, payload));
  }

  confirmIfExec() {
    if (!this.isExec) return undefined;
    this.confirmed = true;
    return this.send(KIND.EXEC_CONFIRMED);
  }

  exit(value) {
    return this.sendRaw(this.frame(KIND.EXIT, JSON.stringify(value)));
  }

  violation(message) {
    this.record.errors.push(message);
  }

  // A client that breaks the protocol gets told why (when it can still read us) and is cut off.
  fatal(message) {
    this.violation(message);
    this.phase = 'ended';
    if (this.toClientKey) this.exit({ code: `PROTOCOL_ERROR: ${message}` });
    this.record.end = { by: 'agent', reason: message };
    this.ws.close(1002, 'protocol error');
  }
}

// ---- what the agent does after OPEN ----

function echoShell(session) {
  let line = '';
  session.send(KIND.DATA, '$ ');
  return {
    data(bytes) {
      const text = bytes.toString('utf8');
      session.send(KIND.DATA, text.replace(/\r\n?|\n/g, '\r\n'));
      for (const character of text) {
        if (character !== '\r' && character !== '\n') {
          line += character;
          continue;
        }
        const exit = /^exit(?: (-?\d+))?$/.exec(line.trim());
        line = '';
        if (exit) return session.exit({ code: 'EXITED', exit: Number(exit[1] ?? 0) });
        session.send(KIND.DATA, '$ ');
      }
      return undefined;
    },
  };
}

// The few commands the stand-in agent runs in execution mode.
function runCommand(session, command) {
  const [name, ...words] = command.split(' ');
  const rest = words.join(' ');
  const exited = (status) => session.exit({ code: 'EXITED', exit: status });
  switch (name) {
    case 'echo':
      session.send(KIND.DATA, `${rest}\n`);
      exited(0);
      return {};
    case 'exit':
      exited(Number(rest));
      return {};
    case 'sleep':
      session.send(KIND.DATA, 'started\n');
      return {};
    case 'cat':
      return { data: (bytes) => session.send(KIND.DATA, bytes), stdinEof: () => exited(0) };
    case 'sha256': {
      // Pings while input streams in prove the client keeps reading while it forwards input.
      const hash = crypto.createHash('sha256');
      let bytes = 0;
      let frames = 0;
      return {
        data(chunk) {
          hash.update(chunk);
          bytes += chunk.length;
          if (++frames % 256 === 0) session.send(KIND.PING);
        },
        stdinEof() {
          session.send(KIND.DATA, `${hash.digest('hex')} ${bytes}\n`);
          return exited(0);
        },
      };
    }
    default:
      session.send(KIND.STDERR, `stand-in: command not found: ${name}\n`);
      exited(127);
      return {};
  }
}

// Output for throughput runs: full DATA frames whose byte i is i % 251, so a reader can check every
// byte without the agent spending time on a digest.
async function stream(session, total) {
  const block = Buffer.alloc(MAX_PAYLOAD);
  for (let i = 0; i < block.length; i++) block[i] = i % 251;
  // Still one frame per message, but the messages of a burst leave in one system call, as a busy
  // gateway's would: otherwise the agent, not the client, sets the pace of the stream.
  const socket = session.ws._socket;
  const backlog = [];
  for (let sent = 0; sent < total; ) {
    socket.cork();
    for (let i = 0; i < STREAM_BURST && sent < total; i++, sent += MAX_PAYLOAD) {
      backlog.push(session.send(KIND.DATA, block.subarray(0, Math.min(MAX_PAYLOAD, total - sent))));
    }
    socket.uncork();
    // A bounded backlog: the client's reading speed, not our memory, sets the pace.
    while (backlog.length >= STREAM_BACKLOG) await backlog.shift();
  }
  await Promise.all(backlog);
  session.record.streamed = total;
  return session.exit({ code: 'EXITED', exit: 0 });
}

const scenarios = {
  'echo-shell': {
    run: (s) => {
      s.confirmIfExec();
      return s.isExec ? runCommand(s, s.record.open.command) : echoShell(s);
    },
  },
  stderr: {
    run: async (s) => {
      await s.confirmIfExec();
      s.send(KIND.DATA, 'to stdout\n');
      s.send(KIND.STDERR, 'to stderr\n');
      s.send(KIND.DATA, 'stdout again\n');
      return s.exit({ code: 'EXITED', exit: 0 });
    },
  },
  'no-confirm': {
    run: (s) => {
      s.send(KIND.DATA, 'output without confirmation\n');
      return s.exit({ code: 'EXITED', exit: 0 });
    },
  },
  'confirm-twice': {
    run: async (s) => {
      await s.confirmIfExec();
      return s.send(KIND.EXEC_CONFIRMED);
    },
  },
  exit: {
    run: async (s, json) => {
      await s.confirmIfExec();
      return s.send(KIND.EXIT, json);
    },
  },
  'exit-after-output': {
    run: async (s, json) => {
      await s.confirmIfExec();
      s.send(KIND.DATA, 'output\r\n');
      return s.send(KIND.EXIT, json);
    },
  },
  pings: {
    run: (s) => {
      s.confirmIfExec();
      s.send(KIND.PING);
      s.send(KIND.PONG);
      const noPong = setTimeout(() => s.exit({ code: 'NO_PONG' }), 5000);
      return {
        pong() {
          clearTimeout(noPong);
          s.send(KIND.DATA, 'pong received\r\n');
          return s.exit({ code: 'EXITED', exit: 0 });
        },
      };
    },
  },
  split: {
    run: async (s) => {
      await s.confirmIfExec();
      const frame = s.frame(KIND.DATA, 'split frame\r\n');
      for (const [start, end] of [[0, 2], [2, 10], [10, frame.length]]) {
        if (start > 0) await sleep(300);
        await s.sendRaw(frame.subarray(start, end));
      }
      return s.exit({ code: 'EXITED', exit: 0 });
    },
  },
  coalesce: {
    run: async (s) => {
      const confirm = s.isExec ? [s.frame(KIND.EXEC_CONFIRMED)] : [];
      s.confirmed = s.isExec;
      const data = ['one\r\n', 'two\r\n', 'three\r\n'].map((text) => s.frame(KIND.DATA, text));
      const exit = s.frame(KIND.EXIT, JSON.stringify({ code: 'EXITED', exit: 0 }));
      await s.sendRaw(Buffer.concat([...confirm, ...data, exit.subarray(0, 5)]));
      await sleep(300);
      return s.sendRaw(exit.subarray(5));
    },
  },
  'hello-coalesced': {
    hello: (s) => {
      const early = s.frame(KIND.DATA, 'early\r\n');
      s.lateFrame = s.frame(KIND.DATA, 'late\r\n');
      const reply = lengthPrefixed(Buffer.from(JSON.stringify({ v: 1 })));
      s.sendRaw(Buffer.concat([reply, early, s.lateFrame.subarray(0, 7)]));
    },
    run: async (s) => {
      await s.sendRaw(s.lateFrame.subarray(7));
      return s.exit({ code: 'EXITED', exit: 0 });
    },
  },
  oversize: {
    run: async (s) => {
      await s.confirmIfExec();
      await s.send(KIND.DATA, Buffer.alloc(MAX_PAYLOAD, 'x'));
      await sleep(100);
      const announced = Buffer.alloc(14);
      announced.writeUInt32BE(MAX_BODY + 1, 0);
      return s.sendRaw(announced);
    },
  },
  'counter-skip': {
    run: async (s) => {
      await s.confirmIfExec();
      await s.send(KIND.DATA, 'first\r\n');
      s.sendCounter++;
      return s.send(KIND.DATA, 'after a gap\r\n');
    },
  },
  'bad-tag': {
    run: async (s) => {
      await s.confirmIfExec();
      const frame = s.frame(KIND.DATA, 'tampered\r\n');
      frame[frame.length - 1] ^= 0x01;
      return s.sendRaw(frame);
    },
  },
  'text-message': {
    run: async (s) => {
      await s.confirmIfExec();
      s.ws.send('a text message', { binary: false });
    },
  },
  close: {
    run: async (s) => {
      await s.confirmIfExec();
      await s.send(KIND.DATA, 'bye\r\n');
      s.record.end = { by: 'gateway', code: 1000 };
      s.ws.close(1000, 'stand-in closes');
    },
  },
  'close-behind-output': {
    run: async (s) => {
      await s.confirmIfExec();
      const code = Buffer.alloc(2);
      code.writeUInt16BE(1000, 0);
      s.record.end = { by: 'gateway', code: 1000 };
      s.ws._socket.write(Buffer.concat([webSocketFrame(0x2, s.frame(KIND.DATA, 'bye\r\n')), webSocketFrame(0x8, code)]));
    },
  },
  drop: {
    run: async (s) => {
      await s.confirmIfExec();
      await s.send(KIND.DATA, 'bye\r\n');
      s.record.end = { by: 'gateway', code: null, reason: 'dropped' };
      s.ws.terminate();
    },
  },
  silent: { hello: () => {}, run: () => {} },
  'hello-reply': {
    hello: (s) => s.sendRaw(lengthPrefixed(Buffer.from(s.argument, 'utf8'))),
    run: () => {},
  },
  'hello-close': {
    hello: (s) => {
      s.record.end = { by: 'gateway', code: 4000 };
      s.ws.close(4000, s.argument || 'stand-in refuses');
    },
    run: () => {},
  },
  stall: {
    run: async (s) => {
      await s.confirmIfExec();
      s.ws.pause();
      await s.send(KIND.DATA, 'stalled\r\n');
    },
  },
  stream: {
    run: async (s, bytes) => {
      await s.confirmIfExec();
      return stream(s, Number(bytes));
    },
  },
};

// ---- servers ----

const sessions = [];

function argument(name) {
  const index = process.argv.indexOf(name);
  return index >= 0 ? process.argv[index + 1] : undefined;
}

const tls = tlsFromArguments(process.argv);

function sendJson(res, status, value) {
  const body = Buffer.from(JSON.stringify(value));
  res.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': body.length });
  res.end(body);
}

function answerControl(req, res) {
  const url = new URL(req.url, 'http://127.0.0.1');
  if (req.method === 'GET' && url.pathname === '/__control/sessions') return sendJson(res, 200, sessions);
  if (req.method === 'GET' && url.pathname === '/__control/token') {
    const query = url.searchParams;
    return sendJson(res, 200, terminalToken({
      scenario: query.get('scenario') ?? 'echo-shell',
      gateway: `${tls ? 'wss' : 'ws'}://127.0.0.1:${listener.address().port}`,
      bpk: query.get('bpk') ?? undefined,
      command: query.get('command') ?? undefined,
      logon: { credentialId: 'stand-in' },
    }));
  }
  sendJson(res, 404, { code: 'NOT_FOUND' });
}

const webSockets = new WebSocketServer({ noServer: true });

function upgrade(req, socket, head) {
  webSockets.handleUpgrade(req, socket, head, (ws) => {
    const record = { token: null, scenario: null, errors: [], frames: [], resizes: [], open: null, end: null };
    sessions.push(record);
    new Session(ws, req, record);
  });
}

const plain = http.createServer(answerControl);
const secure = tls ? https.createServer(tls, answerControl) : null;
(secure ?? plain).on('upgrade', upgrade);
// A TLS gateway takes no WebSocket in the clear: a client that downgrades must fail.
if (secure) plain.on('upgrade', (req, socket) => socket.destroy());

const listener = plainOrTlsListener(plain, secure);

const port = Number(argument('--port') ?? 0);
listener.listen(port, '127.0.0.1', () => {
  process.stdout.write(JSON.stringify({ port: listener.address().port }) + '\n');
});

process.stdin.on('end', () => process.exit(0));
process.stdin.on('close', () => process.exit(0));
process.stdin.resume();
process.on('SIGTERM', () => process.exit(0));
