// Stand-in of the service's JSON API for the tests: a fixture that answers the browsing and the
// stored-credential calls and serves the version document and update images, a recording of every
// request (with the number of the connection that brought it), and scripted answers (statuses, raw or gzip bodies, delays, bodies cut short) that take
// precedence over the fixture. Only node: built-ins, so it runs without
// npm install.
//
//   node service.js [--port N] [--idp URL] [--tls-cert F --tls-key K]
//                                               prints {"port":N} once listening on 127.0.0.1
//
// With a certificate (make-test-ca.sh makes throwaway ones) the same port also speaks https, for a
// client that must reach the service through a CONNECT proxy; the control endpoints stay in the clear.
// With --idp (the stand-in identity provider's base address, http://127.0.0.1:N) a bearer token is
// also accepted while that provider lists it at GET /__control/access-tokens, so a client signed in
// through the provider reaches the service; the tokens set through /__control/tokens still work.
// It exits when stdin closes, so a test process that dies never leaves it behind.
'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const https = require('node:https');
const zlib = require('node:zlib');
const { plainOrTlsListener, tlsFromArguments } = require('./plain-or-tls');
const { terminalToken } = require('./terminal-grant');

const ICON_SVG =
  '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16" fill="#3a7"/></svg>';

const finance = { id: 'cat-fin', name: 'Finanças', position: 1 };
const operations = { id: 'cat-ops', name: 'Operações', position: 2 };
const research = { id: 'cat-lab', name: 'Pesquisa', position: 0 };

function standInBuild(version, platform) {
  const name = `ombrivale-${version}-${platform}.squashfs`;
  return {
    version,
    sha256: crypto.createHash('sha256').update(name).digest('hex'),
    signature: Buffer.from(`stand-in signature of ${name}`).toString('base64'),
    downloadUrl: `https://downloads.example.com/${name}`,
  };
}

function defaultFixture() {
  return {
    context: {
      user: { name: 'Ana Souza', email: 'ana@example.com' },
      organizations: [
        { alias: 'acme', name: 'Acme', workspaceProvisioned: true },
        { alias: 'beta', name: 'Beta', workspaceProvisioned: false },
        { alias: 'labs', workspaceProvisioned: true },
      ],
    },
    catalogs: {
      acme: {
        items: [
          {
            id: 'win-desk', name: 'Área de trabalho Windows', type: 'rdp', online: true, favorite: true,
            iconUrl: '/api/v1/workspaces/acme/connections/win-desk/icon', platform: 'windows',
            credential: { id: 'cred-1', username: 'ana', domain: 'ACME' }, category: finance,
          },
          {
            id: 'erp-app', name: 'ERP Contábil', type: 'app', online: true, favorite: false,
            iconUrl: '/api/v1/workspaces/acme/connections/erp-app/icon', platform: 'windows', category: finance,
          },
          {
            id: 'srv-linux', name: 'Servidor Linux', type: 'terminal', online: true, favorite: false,
            platform: 'linux', category: operations,
          },
          { id: 'ssh-db', name: 'Banco de dados', type: 'terminal', online: false, favorite: true, category: operations },
          { id: 'old-desk', name: 'Estação antiga', type: 'rdp', online: false, favorite: false },
        ],
      },
      labs: {
        items: [
          { id: 'lab-1', name: 'Laboratório de IA', type: 'rdp', online: true, favorite: false, category: research },
          { id: 'lab-app', name: 'Análise de dados', type: 'app', online: true, favorite: false },
        ],
      },
    },
    // Keyed "workspace/access"; every other access answers 404. Each icon is its own entry of
    // `iconSvgs`, else `iconSvg`.
    icons: new Set(['acme/win-desk', 'acme/erp-app']),
    iconSvg: ICON_SVG,
    iconSvgs: {},
    // Stored credentials per workspace alias; a workspace without an entry answers 404.
    credentials: {
      acme: [
        {
          id: 'cred-1', username: 'ana', domain: 'ACME', kind: 'password',
          createdAt: '2024-03-01T12:00:00Z', updatedAt: '2024-03-02T08:30:00Z', lastUsedAt: '2024-05-10T09:15:00Z',
        },
        {
          id: 'cred-2', username: 'deploy', domain: '', kind: 'key', origin: 'generated',
          publicKey: 'ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIGRlcGxveS1zdGFuZC1pbi1rZXktZm9yLXRlc3RzAA deploy',
          fingerprint: 'SHA256:Zm9yLXRlc3RzLWRlcGxveS1zdGFuZC1pbi1maW5nZXJwcmludA',
          createdAt: '2024-04-01T10:00:00Z', updatedAt: '2024-04-01T10:00:00Z',
        },
        {
          id: 'cred-3', username: 'joão', domain: '', kind: 'key', origin: 'imported',
          publicKey: 'ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAAAgQDqm9vYW8tc3RhbmQtaW4 joão',
          fingerprint: 'SHA256:am9hby1zdGFuZC1pbi1pbXBvcnRlZC1maW5nZXJwcmludA',
          createdAt: '2024-04-02T10:00:00Z', updatedAt: '2024-04-03T11:00:00Z', lastUsedAt: '2024-04-20T16:45:00Z',
        },
      ],
      labs: [],
    },
    // Workspaces whose stored credentials are not configured: every credential call answers 503.
    credentialsNotConfigured: new Set(),
    // The version document; null answers 404. By default it blocks nothing and offers no newer build.
    version: {
      minVersion: '0.7.0',
      platforms: {
        'linux-x86_64': standInBuild('0.7.2', 'linux-x86_64'),
        'linux-aarch64': standInBuild('0.7.2', 'linux-aarch64'),
      },
    },
    // Update images under /downloads/, keyed by path: {"file": absolute path, "truncateAfter": N}.
    // An image is streamed from its file, so a large one costs the stand-in no memory; with
    // truncateAfter the connection closes after N bytes while Content-Length announces the whole
    // file. Any other path under /downloads/ answers 404.
    images: {},
  };
}

let fixture = defaultFixture();
let tokens = ['test-token'];
let scripts = [];
let recording = [];
let credentialCount = 0;
// {"scenario", "gateway"}: what the next terminal tokens name; null answers 503.
let terminal = null;
// Typed credentials a token request asked to store, keyed "workspace/access", until the logon report.
let typedToStore = new Map();

function reset() {
  fixture = defaultFixture();
  tokens = ['test-token'];
  scripts = [];
  recording = [];
  credentialCount = 0;
  terminal = null;
  typedToStore = new Map();
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function hasHeader(headers, name) {
  return Object.keys(headers).some((key) => key.toLowerCase() === name);
}

function sendJson(res, status, value) {
  const body = Buffer.from(JSON.stringify(value));
  res.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': body.length });
  res.end(body);
}

function sendEmpty(res, status) {
  res.writeHead(status);
  res.end();
}

// ---- scripted answers ----

function takeScript(method, path) {
  const index = scripts.findIndex((s) => s.method === method && s.path === path);
  if (index < 0) return null;
  const script = scripts[index];
  if (script.times > 0 && --script.remaining === 0) scripts.splice(index, 1);
  return script;
}

function scriptedBody(script) {
  if (script.json !== undefined) return Buffer.from(JSON.stringify(script.json));
  if (script.bodyBase64 !== undefined) return Buffer.from(script.bodyBase64, 'base64');
  if (script.body !== undefined) return Buffer.from(script.body, 'utf8');
  return Buffer.alloc(0);
}

async function answerScripted(res, script) {
  const status = script.status ?? 200;
  const headers = { ...(script.headers || {}) };
  let body = scriptedBody(script);
  if (script.json !== undefined && !hasHeader(headers, 'content-type')) headers['Content-Type'] = 'application/json';
  if (script.gzip) {
    body = zlib.gzipSync(body);
    headers['Content-Encoding'] = 'gzip';
  }
  const bodyless = status === 204 || status === 304 || status < 200;
  if (!bodyless && !hasHeader(headers, 'content-length')) headers['Content-Length'] = body.length;
  await sleep(script.headDelayMs || 0);
  res.writeHead(status, headers);
  if (script.bodyDelayMs) {
    res.flushHeaders();
    await sleep(script.bodyDelayMs);
  }
  if (script.truncateAfter !== undefined && !bodyless) return endEarly(res, body.subarray(0, script.truncateAfter));
  res.end(bodyless ? undefined : body);
}

// Sends part of a body whose Content-Length promised more, then drops the connection.
function endEarly(res, part) {
  res.write(part, () => res.destroy());
}

// ---- update images ----

function answerImage(res, path) {
  const image = fixture.images[path];
  if (image === undefined) return sendCode(res, 404, 'NOT_FOUND');
  const size = fs.statSync(image.file).size;
  res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': size });
  const cut = image.truncateAfter;
  const stream = fs.createReadStream(image.file, cut === undefined ? {} : { end: cut - 1 });
  if (cut === undefined) return stream.pipe(res);
  stream.pipe(res, { end: false });
  stream.on('end', () => res.destroy());
}

// ---- the fixture's endpoints ----

function findAccess(ws, id) {
  const items = fixture.catalogs[ws]?.items;
  return Array.isArray(items) ? items.find((item) => item && item.id === id) : undefined;
}

function answerIcon(res, ws, id) {
  if (!findAccess(ws, id) || !fixture.icons.has(`${ws}/${id}`)) return sendJson(res, 404, { code: 'NOT_FOUND' });
  const body = Buffer.from(fixture.iconSvgs[`${ws}/${id}`] ?? fixture.iconSvg);
  res.writeHead(200, { 'Content-Type': 'image/svg+xml; charset=utf-8', 'Content-Length': body.length });
  res.end(body);
}

function answerFavorite(res, ws, id, favorite) {
  const access = findAccess(ws, id);
  if (!access) return sendJson(res, 404, { code: 'NOT_FOUND' });
  access.favorite = favorite;
  sendEmpty(res, 204);
}

// ---- stored credentials ----

const sendCode = (res, status, code) => sendJson(res, status, { code });

// The workspace's credential list, or null once an error answer has been sent.
function credentialsOf(res, ws) {
  if (fixture.credentialsNotConfigured.has(ws)) {
    sendCode(res, 503, 'CREDENTIALS_NOT_CONFIGURED');
    return null;
  }
  const list = fixture.credentials[ws];
  if (!Array.isArray(list)) {
    sendCode(res, 404, 'NOT_FOUND');
    return null;
  }
  return list;
}

// A JSON object whose listed keys all hold texts, or null.
function parseBody(text, keys) {
  let body;
  try {
    body = JSON.parse(text);
  } catch {
    return null;
  }
  if (body === null || typeof body !== 'object' || Array.isArray(body)) return null;
  return keys.every((key) => typeof body[key] === 'string') ? body : null;
}

// Stand-in key material: the same private key always gives the same public key and fingerprint.
function keyMaterial(seed, username) {
  const digest = crypto.createHash('sha256').update(seed).digest();
  return {
    publicKey: `ssh-ed25519 ${Buffer.concat([Buffer.from('stand-in:'), digest]).toString('base64')} ${username}`,
    fingerprint: `SHA256:${digest.toString('base64').replace(/=+$/, '')}`,
  };
}

// Adds the credential, or replaces the one of the same user name, domain and kind; returns it.
function storeCredential(list, fields) {
  const now = new Date().toISOString();
  const existing = list.find((c) => c.username === fields.username && c.domain === fields.domain && c.kind === fields.kind);
  if (existing) {
    Object.assign(existing, fields, { updatedAt: now });
    return existing;
  }
  const credential = { id: `cred-new-${++credentialCount}`, ...fields, createdAt: now, updatedAt: now };
  list.push(credential);
  return credential;
}

function answerCredentialList(res, ws) {
  const list = credentialsOf(res, ws);
  if (list) sendJson(res, 200, { items: list });
}

function answerRemoveCredential(res, ws, id) {
  const list = credentialsOf(res, ws);
  if (!list) return;
  const index = list.findIndex((c) => c.id === id);
  if (index < 0) return sendCode(res, 404, 'CREDENTIAL_NOT_FOUND');
  list.splice(index, 1);
  for (const catalog of Object.values(fixture.catalogs)) {
    for (const access of catalog?.items || []) if (access?.credential?.id === id) delete access.credential;
  }
  sendEmpty(res, 204);
}

function answerGenerateCredential(res, ws, text) {
  const list = credentialsOf(res, ws);
  if (!list) return;
  const body = parseBody(text, ['username']);
  if (!body || body.username === '') return sendCode(res, 400, 'INVALID_BODY');
  const material = keyMaterial(crypto.randomBytes(32), body.username);
  sendJson(res, 201, storeCredential(list, { username: body.username, domain: '', kind: 'key', origin: 'generated', ...material }));
}

// An import ("kind": "key") or a password change, told apart by the body's keys.
function answerSaveCredential(res, ws, text) {
  const list = credentialsOf(res, ws);
  if (!list) return;
  const body = parseBody(text, ['username', 'domain']);
  if (!body || body.username === '') return sendCode(res, 400, 'INVALID_BODY');
  if (body.kind === 'key') {
    if (typeof body.privateKey !== 'string' || typeof body.passphrase !== 'string') return sendCode(res, 400, 'INVALID_BODY');
    const readable = /-----BEGIN [A-Z ]*PRIVATE KEY-----/.test(body.privateKey);
    const locked = body.privateKey.includes('ENCRYPTED') && body.passphrase === '';
    if (!readable || locked) return sendCode(res, 422, 'CREDENTIAL_INVALID');
    const material = keyMaterial(body.privateKey, body.username);
    return sendJson(res, 200, storeCredential(list, { username: body.username, domain: '', kind: 'key', origin: 'imported', ...material }));
  }
  if (typeof body.password !== 'string' || body.password === '' || body.kind !== undefined) return sendCode(res, 400, 'INVALID_BODY');
  sendJson(res, 200, storeCredential(list, { username: body.username, domain: body.domain, kind: 'password' }));
}

// An empty id unbinds the access's credential.
function answerBindCredential(res, ws, id, text) {
  if (fixture.credentialsNotConfigured.has(ws)) return sendCode(res, 503, 'CREDENTIALS_NOT_CONFIGURED');
  const access = findAccess(ws, id);
  if (!access) return sendCode(res, 404, 'NOT_FOUND');
  const body = parseBody(text, ['credentialId']);
  if (!body) return sendCode(res, 400, 'INVALID_BODY');
  if (body.credentialId === '') {
    delete access.credential;
    return sendEmpty(res, 204);
  }
  const credential = (fixture.credentials[ws] || []).find((c) => c.id === body.credentialId);
  if (!credential) return sendCode(res, 404, 'CREDENTIAL_NOT_FOUND');
  access.credential = { id: credential.id, username: credential.username, domain: credential.domain };
  sendEmpty(res, 204);
}

// ---- terminal token and logon report ----

const sameKeys = (object, keys) => JSON.stringify(Object.keys(object)) === JSON.stringify(keys);

// The logon of a token request body, or null when its keys are not exactly one of the two forms.
function logonOf(body) {
  const rest = Object.keys(body).filter((key) => key !== 'browserPublicKey' && key !== 'command');
  const logon = Object.fromEntries(rest.map((key) => [key, body[key]]));
  const keys = [...rest, 'browserPublicKey', ...(body.command === undefined ? [] : ['command'])];
  if (!sameKeys(body, keys)) return null;
  if (sameKeys(logon, ['credentialId']) && typeof logon.credentialId === 'string') return logon;
  const typed = sameKeys(logon, ['username', 'domain', 'password', 'store']) &&
    ['username', 'domain', 'password'].every((key) => typeof logon[key] === 'string') && typeof logon.store === 'boolean';
  return typed ? logon : null;
}

function validPublicKey(text) {
  const bytes = typeof text === 'string' && /^[A-Za-z0-9+/]{87}=$/.test(text) ? Buffer.from(text, 'base64') : null;
  return bytes !== null && bytes.length === 65 && bytes[0] === 4;
}

function answerTerminalToken(res, ws, id, text) {
  const access = findAccess(ws, id);
  if (!access || access.type !== 'terminal') return sendCode(res, 404, 'NOT_FOUND');
  const body = parseBody(text, ['browserPublicKey']);
  const logon = body && logonOf(body);
  if (!logon || !validPublicKey(body.browserPublicKey)) return sendCode(res, 400, 'INVALID_BODY');
  if (body.command !== undefined && typeof body.command !== 'string') return sendCode(res, 400, 'INVALID_BODY');
  if (logon.credentialId !== undefined && !(fixture.credentials[ws] || []).some((c) => c.id === logon.credentialId)) {
    return sendCode(res, 404, 'CREDENTIAL_NOT_FOUND');
  }
  if (!terminal) return sendCode(res, 503, 'GATEWAY_UNAVAILABLE');
  if (logon.store) typedToStore.set(`${ws}/${id}`, { username: logon.username, domain: logon.domain });
  else typedToStore.delete(`${ws}/${id}`);
  sendJson(res, 200, terminalToken({ ...terminal, bpk: body.browserPublicKey, command: body.command, logon }));
}

// Once the device accepted a typed credential that was to be stored, it is stored and bound to the
// access, and the answer names it.
function answerLogonReport(res, ws, id, text) {
  const body = parseBody(text, ['resultCode']);
  if (!body || !sameKeys(body, ['resultCode']) || !['OK', 'CREDENTIAL_REJECTED'].includes(body.resultCode)) {
    return sendCode(res, 400, 'INVALID_BODY');
  }
  const typed = typedToStore.get(`${ws}/${id}`);
  typedToStore.delete(`${ws}/${id}`);
  const access = findAccess(ws, id);
  if (body.resultCode !== 'OK' || !typed || !access || !Array.isArray(fixture.credentials[ws])) return sendEmpty(res, 204);
  const stored = storeCredential(fixture.credentials[ws], { ...typed, kind: 'password' });
  access.credential = { id: stored.id, username: stored.username, domain: stored.domain };
  sendJson(res, 200, { credential: access.credential });
}

// Each answer gets the response, the path's decoded captures, then the request body's text.
const routes = [
  ['GET', /^\/api\/v1\/me\/context$/, (res) => sendJson(res, 200, fixture.context)],
  [
    'GET', /^\/api\/v1\/workspaces\/([^/]+)\/catalog$/,
    (res, ws) => (ws in fixture.catalogs ? sendJson(res, 200, fixture.catalogs[ws]) : sendJson(res, 404, { code: 'NOT_FOUND' })),
  ],
  ['GET', /^\/api\/v1\/workspaces\/([^/]+)\/connections\/([^/]+)\/icon$/, answerIcon],
  ['POST', /^\/api\/v1\/workspaces\/([^/]+)\/connections\/([^/]+)\/favorite$/, (res, ws, id) => answerFavorite(res, ws, id, true)],
  ['DELETE', /^\/api\/v1\/workspaces\/([^/]+)\/connections\/([^/]+)\/favorite$/, (res, ws, id) => answerFavorite(res, ws, id, false)],
  ['PUT', /^\/api\/v1\/workspaces\/([^/]+)\/connections\/([^/]+)\/credential$/, answerBindCredential],
  ['POST', /^\/api\/v1\/workspaces\/([^/]+)\/connections\/([^/]+)\/token$/, answerTerminalToken],
  ['POST', /^\/api\/v1\/workspaces\/([^/]+)\/connections\/([^/]+)\/auth$/, answerLogonReport],
  ['GET', /^\/api\/v1\/workspaces\/([^/]+)\/credentials$/, answerCredentialList],
  ['PUT', /^\/api\/v1\/workspaces\/([^/]+)\/credentials$/, answerSaveCredential],
  ['POST', /^\/api\/v1\/workspaces\/([^/]+)\/credentials\/generate$/, answerGenerateCredential],
  ['DELETE', /^\/api\/v1\/workspaces\/([^/]+)\/credentials\/([^/]+)$/, answerRemoveCredential],
];

const idpBase = optionArgument('--idp');

// Asked on every request, never cached: a token the provider revoked or let expire is refused at once.
async function idpAccessTokens() {
  const answer = await fetch(new URL('/__control/access-tokens', idpBase));
  if (!answer.ok) throw new Error(`the identity provider answered ${answer.status} for its access tokens`);
  return (await answer.json()).map((entry) => entry.token);
}

async function authorized(req) {
  const match = /^Bearer (.*)$/.exec(req.headers.authorization || '');
  if (match === null) return false;
  if (tokens.includes(match[1])) return true;
  return idpBase !== null && (await idpAccessTokens()).includes(match[1]);
}

async function answerApi(req, res, path, text) {
  if (!(await authorized(req))) return sendJson(res, 401, { code: 'UNAUTHORIZED' });
  for (const [method, pattern, answer] of routes) {
    const match = pattern.exec(path);
    if (match && req.method === method) return answer(res, ...match.slice(1).map(decodeURIComponent), text);
  }
  sendJson(res, 404, { code: 'NOT_FOUND' });
}

// ---- control endpoints ----

// {"context", "catalogs": {ws: body | null}, "credentials": {ws: [..] | null},
//  "credentialsNotConfigured": [ws, ...], "version": document | null, "images": {path: image | null},
//  "icons": ["ws/access", ...], "iconSvg": text, "iconSvgs": {"ws/access": text}}: each key given
//  replaces that part.
function applyFixture(change) {
  if (change.context !== undefined) fixture.context = change.context;
  for (const [ws, catalog] of Object.entries(change.catalogs || {})) {
    if (catalog === null) delete fixture.catalogs[ws];
    else fixture.catalogs[ws] = catalog;
  }
  for (const [ws, list] of Object.entries(change.credentials || {})) {
    if (list === null) delete fixture.credentials[ws];
    else fixture.credentials[ws] = list;
  }
  if (change.credentialsNotConfigured !== undefined) fixture.credentialsNotConfigured = new Set(change.credentialsNotConfigured);
  if (change.version !== undefined) fixture.version = change.version;
  if (change.icons !== undefined) fixture.icons = new Set(change.icons);
  if (change.iconSvg !== undefined) fixture.iconSvg = change.iconSvg;
  if (change.iconSvgs !== undefined) fixture.iconSvgs = change.iconSvgs;
  for (const [path, image] of Object.entries(change.images || {})) {
    if (image === null) delete fixture.images[path];
    else fixture.images[path] = image;
  }
}

function addScript(script) {
  const times = script.times ?? 1;
  scripts.push({ ...script, method: script.method || 'GET', times, remaining: times });
}

function answerControl(req, res, path, text) {
  if (req.method === 'GET' && path === '/__control/requests') return sendJson(res, 200, recording);
  let body;
  try {
    body = text === '' ? {} : JSON.parse(text);
  } catch (error) {
    return sendJson(res, 400, { code: 'BAD_JSON', message: String(error) });
  }
  const actions = {
    '/__control/reset': reset,
    '/__control/tokens': () => { tokens = body.tokens; },
    '/__control/fixture': () => applyFixture(body),
    '/__control/script': () => addScript(body),
    '/__control/terminal': () => { terminal = { scenario: body.scenario, gateway: body.gateway }; },
  };
  if (req.method !== 'POST' || !(path in actions)) return sendJson(res, 404, { code: 'NOT_FOUND' });
  actions[path]();
  sendEmpty(res, 204);
}

// ---- server ----

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

// Each connection's number, in the order they were first used (1, 2, ...), so a test sees which
// requests shared one.
const connectionNumbers = new WeakMap();
let connectionsSeen = 0;
function connectionOf(socket) {
  if (!connectionNumbers.has(socket)) connectionNumbers.set(socket, ++connectionsSeen);
  return connectionNumbers.get(socket);
}

async function handle(req, res) {
  res.on('error', () => {});  // a client that gave up mid-answer is not our failure
  const text = await readBody(req);
  const url = new URL(req.url, 'http://127.0.0.1');
  const path = url.pathname;
  if (path.startsWith('/__control/')) return answerControl(req, res, path, text);

  recording.push({
    method: req.method, path, query: url.search.slice(1), headers: req.headers, body: text,
    connection: connectionOf(req.socket),
  });
  const script = takeScript(req.method, path);
  if (script) return answerScripted(res, script);
  // The version document is public: the programs ask for it without a token, even when logged out.
  if (req.method === 'GET' && path === '/api/desktop/version') {
    return fixture.version === null ? sendCode(res, 404, 'NOT_FOUND') : sendJson(res, 200, fixture.version);
  }
  // Images are public too: the download carries no token.
  if (req.method === 'GET' && path.startsWith('/downloads/')) return answerImage(res, path);
  await answerApi(req, res, path, text);
}

function optionArgument(name) {
  const index = process.argv.indexOf(name);
  return index >= 0 ? process.argv[index + 1] : null;
}

function portArgument() {
  const port = optionArgument('--port');
  return port === null ? 0 : Number(port);
}

function serve(req, res) {
  handle(req, res).catch((error) => {
    process.stderr.write(`service.js: ${error.stack}\n`);
    if (!res.headersSent) sendJson(res, 500, { code: 'STAND_IN_FAILURE' });
    else res.destroy();
  });
}

const tls = tlsFromArguments(process.argv);
const server = plainOrTlsListener(http.createServer(serve), tls ? https.createServer(tls, serve) : null);

server.listen(portArgument(), '127.0.0.1', () => {
  process.stdout.write(JSON.stringify({ port: server.address().port }) + '\n');
});

process.stdin.on('end', () => process.exit(0));
process.stdin.on('close', () => process.exit(0));
process.stdin.resume();
process.on('SIGTERM', () => process.exit(0));
