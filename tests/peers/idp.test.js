'use strict';
// End-to-end checks of the stand-in identity provider and the stand-in browser, with the client's
// side (PKCE, DPoP proofs, the nonce retry, the loopback callback) written here in plain Node.

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const { after, before, describe, test } = require('node:test');

const CLIENT_ID = 'ombrivale-desktop';
const SCOPE = 'openid organization:* offline_access';
const BROWSER = path.join(__dirname, 'xdg-open');

const b64url = (bytes) => Buffer.from(bytes).toString('base64url');
const randomText = (n) => b64url(crypto.randomBytes(n));
const endpoint = (issuer, name) => `${issuer}/protocol/openid-connect/${name}`;

function startIdp() {
  const child = spawn(process.execPath, [path.join(__dirname, 'idp.js')], { stdio: ['pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  return new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`idp exited (${code}): ${stderr}`)));
    readline.createInterface({ input: child.stdout }).once('line', (line) => {
      resolve({ ...JSON.parse(line), child });
    });
  });
}

function stopIdp(idp) {
  return new Promise((resolve) => {
    idp.child.once('exit', resolve);
    idp.child.stdin.end();
  });
}

// A loopback listener standing for the client's callback; hands out the queries it receives.
async function startCallback() {
  const queries = [];
  const waiting = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    res.writeHead(url.pathname === '/callback' ? 200 : 404, { 'Content-Type': 'text/html' });
    res.end('<p>ok</p>');
    if (url.pathname !== '/callback') return;
    const waiter = waiting.shift();
    if (waiter) waiter(url.searchParams);
    else queries.push(url.searchParams);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    redirectUri: `http://127.0.0.1:${server.address().port}/callback`,
    next: () => (queries.length ? Promise.resolve(queries.shift()) : new Promise((r) => waiting.push(r))),
    received: () => queries.length,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

function runBrowser(url, env) {
  return new Promise((resolve, reject) => {
    const child = spawn(BROWSER, [url], { env: { ...process.env, ...env }, stdio: 'ignore' });
    child.once('error', reject);
    child.once('exit', (code) => (code === 0 ? resolve() : reject(new Error(`xdg-open exited ${code}`))));
  });
}

async function waitForLogLine(file, line) {
  for (let i = 0; i < 200; i += 1) {
    const lines = fs.existsSync(file) ? fs.readFileSync(file, 'utf8').split('\n') : [];
    if (lines.includes(line)) return lines.filter(Boolean);
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`no "${line}" in ${file}`);
}

// Looks again until the condition holds; a minute without it fails the test.
async function eventually(what, condition) {
  const giveUp = Date.now() + 60_000;
  while (!(await condition())) {
    if (Date.now() > giveUp) throw new Error(`gave up waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

function authorizationUrl(issuer, { redirectUri, state, challenge }) {
  const url = new URL(endpoint(issuer, 'auth'));
  const params = {
    response_type: 'code',
    client_id: CLIENT_ID,
    redirect_uri: redirectUri,
    scope: SCOPE,
    code_challenge: challenge,
    code_challenge_method: 'S256',
    state,
  };
  for (const [name, value] of Object.entries(params)) {
    if (value !== undefined) url.searchParams.append(name, value);
  }
  return url.href;
}

function dpopKey() {
  const { privateKey, publicKey } = crypto.generateKeyPairSync('ec', { namedCurve: 'P-256' });
  const { kty, crv, x, y } = publicKey.export({ format: 'jwk' });
  return { privateKey, jwk: { kty, crv, x, y } };
}

function dpopProof(key, url, nonce) {
  const header = { typ: 'dpop+jwt', alg: 'ES256', jwk: key.jwk };
  const claims = { htm: 'POST', htu: url, iat: Math.floor(Date.now() / 1000), jti: randomText(16) };
  if (nonce !== undefined) claims.nonce = nonce;
  const input = `${b64url(JSON.stringify(header))}.${b64url(JSON.stringify(claims))}`;
  const signature = crypto.sign('sha256', Buffer.from(input), { key: key.privateKey, dsaEncoding: 'ieee-p1363' });
  return `${input}.${b64url(signature)}`;
}

async function post(url, form, headers = {}) {
  const response = await fetch(url, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded', ...headers },
    body: new URLSearchParams(form).toString(),
  });
  const text = await response.text();
  return { status: response.status, headers: response.headers, body: text ? JSON.parse(text) : undefined };
}

// As the client does it: one attempt without a nonce, one retry with the nonce the server demands.
async function tokenRequest(issuer, key, form) {
  const url = endpoint(issuer, 'token');
  const body = { client_id: CLIENT_ID, ...form };
  const first = await post(url, body, { DPoP: dpopProof(key, url) });
  const nonce = first.headers.get('dpop-nonce');
  if (first.status === 200 || first.body?.error !== 'use_dpop_nonce' || nonce === null) return { first };
  return { first, retry: await post(url, body, { DPoP: dpopProof(key, url, nonce) }) };
}

const refresh = async (issuer, key, refreshToken) => (await tokenRequest(issuer, key, {
  grant_type: 'refresh_token',
  refresh_token: refreshToken,
})).retry;

function logout(issuer, form, key) {
  const url = endpoint(issuer, 'logout');
  return post(url, form, key ? { DPoP: dpopProof(key, url) } : {});
}

async function control(idp, method, route) {
  const response = await fetch(`http://127.0.0.1:${idp.port}/__control/${route}`, { method });
  assert.equal(response.status, 200, route);
  return response.json();
}

describe('stand-in identity provider', () => {
  let idp;
  let callback;
  let home;

  before(async () => {
    idp = await startIdp();
    callback = await startCallback();
    home = fs.mkdtempSync(path.join(os.tmpdir(), 'idp-test-'));
  });

  after(async () => {
    await callback.close();
    await stopIdp(idp);
    fs.rmSync(home, { recursive: true, force: true });
  });

  // The browser's redirect to the callback, for an authorization request of our own making.
  async function authorize(jar, overrides = {}) {
    const verifier = randomText(32);
    const request = {
      redirectUri: callback.redirectUri,
      state: randomText(16),
      challenge: b64url(crypto.createHash('sha256').update(verifier).digest()),
      ...overrides,
    };
    await runBrowser(authorizationUrl(idp.issuer, request), { OMBRIVALE_TEST_BROWSER_JAR: path.join(home, jar) });
    return { query: await callback.next(), verifier, state: request.state };
  }

  async function login(jar = 'jar-a') {
    const { query, verifier, state } = await authorize(jar);
    assert.equal(query.get('state'), state);
    assert.ok(query.get('code'), `callback without code: ${query}`);
    const key = dpopKey();
    const exchange = await tokenRequest(idp.issuer, key, {
      grant_type: 'authorization_code',
      code: query.get('code'),
      redirect_uri: callback.redirectUri,
      code_verifier: verifier,
    });
    assert.equal(exchange.retry?.status, 200, JSON.stringify(exchange.retry?.body ?? exchange.first.body));
    return { key, exchange, tokens: exchange.retry.body };
  }

  test('browser login gives DPoP-bound tokens with session_state after one nonce retry', async () => {
    const before = (await control(idp, 'GET', 'requests')).length;
    const { exchange, tokens } = await login();

    assert.equal(exchange.first.status, 400);
    assert.equal(exchange.first.body.error, 'use_dpop_nonce');
    assert.equal(tokens.token_type, 'DPoP');
    assert.ok(tokens.access_token);
    assert.ok(tokens.refresh_token);
    assert.equal(typeof tokens.session_state, 'string');
    assert.deepEqual(tokens.scope.split(' ').sort(), ['openid', 'organization:*']);

    const recorded = (await control(idp, 'GET', 'requests')).slice(before);
    assert.deepEqual(recorded.map((r) => [r.method, r.path, r.status, r.error]), [
      ['POST', '/realms/test/protocol/openid-connect/token', 400, 'use_dpop_nonce'],
      ['POST', '/realms/test/protocol/openid-connect/token', 200, undefined],
    ]);
    assert.deepEqual(recorded[1].form, ['client_id', 'grant_type', 'code', 'redirect_uri', 'code_verifier']);
    assert.match(recorded[1].headers.dpop, /^[\w-]+\.[\w-]+\.[\w-]+$/);

    const live = await control(idp, 'GET', 'access-tokens');
    assert.ok(live.some((t) => t.token === tokens.access_token && t.sub === 'test-user'));
  });

  test('authorization without a PKCE challenge is refused at the callback', async () => {
    const { query } = await authorize('jar-a', { challenge: undefined });
    assert.equal(query.get('error'), 'invalid_request');
    assert.equal(query.get('code'), null);
  });

  test('the code exchange needs the right verifier and a proof signed by the key', async () => {
    const { query } = await authorize('jar-a');
    const key = dpopKey();
    const form = {
      grant_type: 'authorization_code',
      code: query.get('code'),
      redirect_uri: callback.redirectUri,
      code_verifier: randomText(32),
    };
    const wrongVerifier = await tokenRequest(idp.issuer, key, form);
    assert.equal(wrongVerifier.retry.body.error, 'invalid_grant');

    const url = endpoint(idp.issuer, 'token');
    const unsigned = await post(url, { client_id: CLIENT_ID, ...form }, { DPoP: `${dpopProof(key, url).slice(0, -4)}AAAA` });
    assert.equal(unsigned.body.error, 'invalid_dpop_proof');
  });

  test('refresh rotates the token, keeps session_state, and a spent token ends the grant', async () => {
    const { key, tokens } = await login();
    const rotated = await refresh(idp.issuer, key, tokens.refresh_token);
    assert.equal(rotated.status, 200);
    assert.notEqual(rotated.body.refresh_token, tokens.refresh_token);
    assert.equal(rotated.body.session_state, tokens.session_state);

    const otherKey = await refresh(idp.issuer, dpopKey(), rotated.body.refresh_token);
    assert.equal(otherKey.body.error, 'invalid_grant', 'a token bound to another key');

    const reused = await refresh(idp.issuer, key, tokens.refresh_token);
    assert.equal(reused.status, 400);
    assert.equal(reused.body.error, 'invalid_grant');
    const afterReuse = await refresh(idp.issuer, key, rotated.body.refresh_token);
    assert.equal(afterReuse.body.error, 'invalid_grant');

    const live = (await control(idp, 'GET', 'access-tokens')).map((t) => t.token);
    assert.ok(!live.includes(rotated.body.access_token));
  });

  test('session_state is stable within one browser session and differs across browsers', async () => {
    const first = await login('jar-b');
    const second = await login('jar-b');
    const elsewhere = await login('jar-c');
    assert.equal(second.tokens.session_state, first.tokens.session_state);
    assert.notEqual(elsewhere.tokens.session_state, first.tokens.session_state);
  });

  test('logout ends the grant of the posted refresh token', async () => {
    const { key, tokens } = await login('jar-d');
    const form = { client_id: CLIENT_ID, refresh_token: tokens.refresh_token };

    const cases = [
      { name: 'no proof', form, key: undefined, status: 400, error: 'invalid_dpop_proof' },
      { name: 'proof of another key', form, key: dpopKey(), status: 400, error: 'invalid_dpop_proof' },
      { name: 'other client', form: { ...form, client_id: 'other' }, key, status: 401, error: 'invalid_client' },
      { name: 'unknown token', form: { ...form, refresh_token: 'nope' }, key, status: 400, error: 'invalid_grant' },
    ];
    for (const c of cases) {
      const answer = await logout(idp.issuer, c.form, c.key);
      assert.deepEqual([answer.status, answer.body?.error], [c.status, c.error], c.name);
    }

    const before = (await control(idp, 'GET', 'requests')).length;
    const ended = await logout(idp.issuer, form, key);
    assert.equal(ended.status, 204);
    const [recorded] = (await control(idp, 'GET', 'requests')).slice(before);
    assert.deepEqual([recorded.path, recorded.form, recorded.status],
      ['/realms/test/protocol/openid-connect/logout', ['client_id', 'refresh_token'], 204]);
    assert.ok(recorded.headers.dpop);

    assert.equal((await refresh(idp.issuer, key, tokens.refresh_token)).body.error, 'invalid_grant');
    assert.equal((await logout(idp.issuer, form, key)).body.error, 'invalid_grant');

    const next = await login('jar-d');
    assert.notEqual(next.tokens.session_state, tokens.session_state, 'logout also ends the browser session');
  });

  test('control: revoking the grants makes a later refresh fail', async () => {
    const { key, tokens } = await login();
    const { revoked } = await control(idp, 'POST', 'revoke-grants');
    assert.ok(revoked >= 1);
    const answer = await refresh(idp.issuer, key, tokens.refresh_token);
    assert.deepEqual([answer.status, answer.body.error], [400, 'invalid_grant']);
    assert.deepEqual(await control(idp, 'GET', 'access-tokens'), []);
  });

  test('control: expiring the access tokens keeps the grant, so a refresh gives a new one', async () => {
    const { key, tokens } = await login();
    const { expired } = await control(idp, 'POST', 'expire-access-tokens');
    assert.ok(expired >= 1);
    assert.deepEqual(await control(idp, 'GET', 'access-tokens'), []);
    const answer = await refresh(idp.issuer, key, tokens.refresh_token);
    assert.equal(answer.status, 200);
    const live = (await control(idp, 'GET', 'access-tokens')).map((t) => t.token);
    assert.deepEqual(live, [answer.body.access_token]);
  });

  test('control: the access token lifetime applies to tokens issued afterwards', async () => {
    await control(idp, 'POST', 'access-token-ttl?seconds=2');
    const { key, tokens } = await login();
    assert.equal(tokens.expires_in, 2);
    await new Promise((r) => setTimeout(r, 2100));
    const live = (await control(idp, 'GET', 'access-tokens')).map((t) => t.token);
    assert.ok(!live.includes(tokens.access_token));
    await control(idp, 'POST', 'access-token-ttl?seconds=300');
    assert.equal((await refresh(idp.issuer, key, tokens.refresh_token)).body.expires_in, 300);
  });

  test('control: held token answers wait until released, after the skipped ones went out', async () => {
    const { key, tokens } = await login();
    await control(idp, 'POST', 'hold-answers?skip=1');
    const skipped = await refresh(idp.issuer, key, tokens.refresh_token);
    assert.equal(skipped.status, 200);

    let answered = false;
    const held = refresh(idp.issuer, key, skipped.body.refresh_token).then((answer) => {
      answered = true;
      return answer;
    });
    await eventually('a held answer', async () => (await control(idp, 'GET', 'held-answers')).held === 1);
    const recorded = await control(idp, 'GET', 'requests');
    assert.equal(recorded.at(-1).status, 200, 'the refresh is done before its answer waits');
    assert.equal(answered, false);

    assert.deepEqual(await control(idp, 'POST', 'release-answers'), { released: 1 });
    const released = await held;
    assert.equal(released.status, 200);
    assert.notEqual(released.body.refresh_token, skipped.body.refresh_token);
    assert.deepEqual(await control(idp, 'GET', 'held-answers'), { held: 0 });
    assert.equal((await refresh(idp.issuer, key, released.body.refresh_token)).status, 200, 'no longer held');
  });

  test('control: a held logout answer waits until released, after the grant ended', async () => {
    const { key, tokens } = await login();
    await control(idp, 'POST', 'hold-answers');
    const held = logout(idp.issuer, { client_id: CLIENT_ID, refresh_token: tokens.refresh_token }, key);
    await eventually('a held answer', async () => (await control(idp, 'GET', 'held-answers')).held === 1);
    assert.equal((await refresh(idp.issuer, key, tokens.refresh_token)).status, 400, 'the grant ended first');
    assert.deepEqual(await control(idp, 'POST', 'release-answers'), { released: 1 });
    assert.equal((await held).status, 204);
  });

  test('stand-in browser: crafted callback queries and the mode that does nothing', async () => {
    const log = path.join(home, 'browser.log');
    const url = authorizationUrl(idp.issuer, { redirectUri: callback.redirectUri, state: 's', challenge: 'c' });

    const query = 'error=access_denied&error_description=no+way&state=s';
    await runBrowser(url, { OMBRIVALE_TEST_BROWSER: `callback-query:${query}`, OMBRIVALE_TEST_BROWSER_LOG: log });
    assert.equal((await callback.next()).toString(), query);
    const lines = await waitForLogLine(log, 'done');
    assert.equal(lines[0], `callback ${callback.redirectUri}?${query}`);
    assert.match(lines[1], /^callback answered 200 /);

    fs.rmSync(log);
    await runBrowser(url, { OMBRIVALE_TEST_BROWSER: 'none', OMBRIVALE_TEST_BROWSER_LOG: log });
    assert.deepEqual(await waitForLogLine(log, 'done'), [`none ${url}`, 'done']);
    assert.equal(callback.received(), 0);
  });
});
