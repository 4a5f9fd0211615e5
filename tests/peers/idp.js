'use strict';
// Stand-in identity provider for the sign-in tests: `oidc-provider` mounted as the realm issuer
// http://127.0.0.1:N/realms/test, with the few additions the desktop client relies on.
//
//   node tests/peers/idp.js [--port N]
//
// Listens on 127.0.0.1 (a free port unless --port is given) and prints exactly one line on
// standard output once ready: {"port":N,"issuer":"http://127.0.0.1:N/realms/test"}. Everything else
// goes to standard error. Exits when standard input closes and on SIGTERM.
//
// Below the issuer:
//   /.well-known/openid-configuration, /protocol/openid-connect/{auth,token,certs}  (oidc-provider)
//   POST /protocol/openid-connect/logout  form client_id + refresh_token, with a DPoP proof (no
//        nonce) when the token is DPoP-bound. Ends the token's grant and its browser session:
//        204 on success, an OAuth error body otherwise.
// The client "ombrivale-desktop" is public and native: PKCE S256, DPoP proofs with a server nonce on
// every token request (the first attempt always gets "use_dpop_nonce"), loopback redirect
// http://127.0.0.1:{any port}/callback, refresh tokens issued without a consent prompt (the
// answer's scope leaves offline_access out, the refresh token outlives the browser session anyway)
// and rotated on every use; presenting a spent refresh token ends the whole grant. Token answers
// carry a `session_state` naming the browser session (stable while the browser keeps its cookies).
//
// /interaction/{uid} signs the test user "test-user" in and grants every requested scope without
// showing a page, so a cookie-jar client (tests/peers/xdg-open) can complete the flow.
//
// Control endpoints for tests (JSON answers):
//   POST /__control/revoke-grants                 ends every grant of the test user; a later
//                                                 refresh fails with invalid_grant
//   POST /__control/access-token-ttl?seconds=N    lifetime of access tokens issued from now on
//   POST /__control/expire-access-tokens          ends every live access token now, as if its
//                                                 lifetime had run out; grants and refresh tokens
//                                                 stay, so a refresh gives a new one
//   GET  /__control/requests                      every token and logout request so far, oldest
//                                                 first: {method, path, headers, form (body keys
//                                                 in order), status, error}
//   GET  /__control/access-tokens                 the live access tokens: [{token, sub, scope,
//                                                 exp, grant}]
//   POST /__control/hold-answers?skip=N           from now on every successful token or logout
//                                                 answer waits until released, except the next N
//                                                 (0 unless given), which go out at once; the
//                                                 refresh token is rotated, or the grant ended,
//                                                 before its answer waits, as at a provider whose
//                                                 answer is slow to arrive
//   GET  /__control/held-answers                  {held: N}, the answers waiting now
//   POST /__control/release-answers               sends every waiting answer and holds no more:
//                                                 {released: N}
// Access tokens are opaque. A stand-in service accepts a bearer token when it is in the
// /__control/access-tokens list (revoked and expired tokens leave the list).

const crypto = require('node:crypto');
const http = require('node:http');
const querystring = require('node:querystring');

const REALM = '/realms/test';
const OIDC_PATH = '/protocol/openid-connect';
const CLIENT_ID = 'ombrivale-desktop';
const TEST_USER = 'test-user';
const MAX_FORM_BYTES = 64 * 1024;
const PROOF_MAX_AGE_SECONDS = 300;

// oidc-provider writes notices through console.info; standard output belongs to the ready line.
console.info = console.error;
console.log = console.error;

function parsePort(argv) {
  const at = argv.indexOf('--port');
  if (at === -1) return 0;
  const port = Number(argv[at + 1]);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    throw new Error(`--port needs a port number, got ${argv[at + 1]}`);
  }
  return port;
}

function listen(server, port) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server.address().port));
  });
}

function sendJson(res, status, body) {
  const text = JSON.stringify(body);
  res.writeHead(status, {
    'Content-Type': 'application/json; charset=utf-8',
    'Content-Length': Buffer.byteLength(text),
    'Cache-Control': 'no-store',
  });
  res.end(text);
}

function sendOAuthError(res, status, error, description) {
  sendJson(res, status, { error, error_description: description });
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > MAX_FORM_BYTES) {
        reject(new Error('request body too large'));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

function b64urlJson(part) {
  return JSON.parse(Buffer.from(part, 'base64url').toString('utf8'));
}

// RFC 7638 thumbprint of an EC public key: the required members in lexicographic order.
function ecThumbprint(jwk) {
  const canonical = JSON.stringify({ crv: jwk.crv, kty: jwk.kty, x: jwk.x, y: jwk.y });
  return crypto.createHash('sha256').update(canonical).digest('base64url');
}

// Checks a DPoP proof (RFC 9449) for a POST to `url` and gives its key's thumbprint. The logout
// request carries no server nonce, so freshness rests on `iat` alone.
function verifyDpopProof(proof, url) {
  const parts = proof.split('.');
  if (parts.length !== 3) throw new Error('DPoP proof is not a compact JWS');
  const header = b64urlJson(parts[0]);
  const claims = b64urlJson(parts[1]);
  if (header.typ !== 'dpop+jwt' || header.alg !== 'ES256') throw new Error('DPoP proof header is not dpop+jwt ES256');
  const { jwk } = header;
  if (!jwk || jwk.kty !== 'EC' || jwk.crv !== 'P-256' || 'd' in jwk) throw new Error('DPoP proof jwk is not a P-256 public key');
  const key = crypto.createPublicKey({ key: { kty: jwk.kty, crv: jwk.crv, x: jwk.x, y: jwk.y }, format: 'jwk' });
  const signed = Buffer.from(`${parts[0]}.${parts[1]}`, 'ascii');
  const signature = Buffer.from(parts[2], 'base64url');
  if (!crypto.verify('sha256', signed, { key, dsaEncoding: 'ieee-p1363' }, signature)) {
    throw new Error('DPoP proof signature does not verify');
  }
  if (claims.htm !== 'POST') throw new Error('DPoP proof htm mismatch');
  if (typeof claims.htu !== 'string' || claims.htu.split(/[?#]/)[0] !== url) throw new Error('DPoP proof htu mismatch');
  if (typeof claims.jti !== 'string' || claims.jti === '') throw new Error('DPoP proof has no jti');
  if (!Number.isInteger(claims.iat) || Math.abs(Date.now() / 1000 - claims.iat) > PROOF_MAX_AGE_SECONDS) {
    throw new Error('DPoP proof iat is not recent');
  }
  return ecThumbprint(jwk);
}

function configuration(state) {
  const { privateKey } = crypto.generateKeyPairSync('rsa', { modulusLength: 2048 });
  return {
    clients: [{
      client_id: CLIENT_ID,
      application_type: 'native',
      token_endpoint_auth_method: 'none',
      grant_types: ['authorization_code', 'refresh_token'],
      response_types: ['code'],
      // Native clients may pick any loopback port for this redirect.
      redirect_uris: ['http://127.0.0.1/callback'],
      dpop_bound_access_tokens: true,
    }],
    jwks: { keys: [{ ...privateKey.export({ format: 'jwk' }), kid: 'test-rs256', use: 'sig', alg: 'RS256' }] },
    cookies: { keys: [crypto.randomBytes(32).toString('base64url')] },
    scopes: ['openid', 'offline_access', 'organization:*'],
    findAccount: async (_ctx, sub) => ({ accountId: sub, claims: async () => ({ sub }) }),
    routes: {
      authorization: `${OIDC_PATH}/auth`,
      token: `${OIDC_PATH}/token`,
      jwks: `${OIDC_PATH}/certs`,
      userinfo: `${OIDC_PATH}/userinfo`,
    },
    interactions: { url: (_ctx, interaction) => `/interaction/${interaction.uid}` },
    features: {
      devInteractions: { enabled: false },
      // The logout path belongs to the refresh-token handler below, not to the browser kind.
      rpInitiatedLogout: { enabled: false },
      dPoP: { enabled: true, nonceSecret: crypto.randomBytes(32), requireNonce: () => true },
    },
    pkce: { required: () => true },
    // offline_access survives only with prompt=consent, which the client never sends: grant
    // refresh tokens to every client allowed the grant instead, outliving the browser session.
    issueRefreshToken: async (_ctx, client) => client.grantTypeAllowed('refresh_token'),
    expiresWithSession: async () => false,
    rotateRefreshToken: true,
    // One host, one clock: an access token is gone the second its lifetime ends.
    clockTolerance: 0,
    ttl: {
      AccessToken: () => state.accessTokenTtl,
      AuthorizationCode: 60,
      Grant: 14 * 24 * 3600,
      IdToken: 3600,
      Interaction: 3600,
      RefreshToken: 14 * 24 * 3600,
      Session: 14 * 24 * 3600,
    },
  };
}

function createIdp(Provider, issuer) {
  const state = {
    accessTokenTtl: 300,
    requests: [],
    grants: new Set(),
    accessTokens: new Set(),
    // Token and logout answers held back: whether to, how many still go out first, and the
    // waiting ones.
    hold: { on: false, skip: 0, waiting: [] },
  };
  const provider = new Provider(issuer, configuration(state));
  const logoutUrl = `${issuer}${OIDC_PATH}/logout`;

  provider.on('access_token.saved', (token) => state.accessTokens.add(token.jti));
  provider.on('server_error', (_ctx, err) => console.error('idp server_error:', err));

  function record(req, path, form, status, body) {
    state.requests.push({
      method: req.method,
      path,
      headers: req.headers,
      form: Object.keys(form),
      status,
      error: body?.error,
    });
  }

  function sessionState(ctx) {
    const { AuthorizationCode, RefreshToken } = ctx.oidc.entities;
    return (AuthorizationCode ?? RefreshToken)?.sessionUid;
  }

  // Resolves once the test releases the answer, or at once when answers are not held.
  function heldBack() {
    const { hold } = state;
    if (!hold.on) return Promise.resolve();
    if (hold.skip > 0) {
      hold.skip -= 1;
      return Promise.resolve();
    }
    return new Promise((resolve) => hold.waiting.push(resolve));
  }

  provider.use(async (ctx, next) => {
    await next();
    if (ctx.oidc?.route !== 'token') return;
    const issued = ctx.status === 200 && ctx.body?.access_token;
    if (issued) {
      const session = sessionState(ctx);
      if (session) ctx.body = { ...ctx.body, session_state: session };
    }
    record(ctx.req, ctx.req.originalUrl ?? ctx.url, ctx.oidc.body ?? {}, ctx.status, ctx.body);
    if (issued) await heldBack();
  });

  async function endGrant(grantId) {
    await Promise.all([
      provider.AccessToken.revokeByGrantId(grantId),
      provider.RefreshToken.revokeByGrantId(grantId),
      provider.AuthorizationCode.revokeByGrantId(grantId),
      provider.Grant.adapter.destroy(grantId),
    ]);
    state.grants.delete(grantId);
  }

  async function endBrowserSession(uid) {
    const session = uid && await provider.Session.findByUid(uid);
    if (session) await session.destroy();
  }

  // Why a refresh token was refused, or nothing when it may end its grant.
  async function logoutRefusal(req, form) {
    if (form.client_id !== CLIENT_ID) return [401, 'invalid_client', 'unknown client'];
    if (typeof form.refresh_token !== 'string' || form.refresh_token === '') {
      return [400, 'invalid_request', 'missing refresh_token'];
    }
    let thumbprint;
    if (req.headers.dpop !== undefined) {
      try {
        thumbprint = verifyDpopProof(req.headers.dpop, logoutUrl);
      } catch (err) {
        return [400, 'invalid_dpop_proof', err.message];
      }
    }
    const token = await provider.RefreshToken.find(form.refresh_token);
    if (!token || token.consumed || token.clientId !== CLIENT_ID) {
      return [400, 'invalid_grant', 'refresh token not active'];
    }
    if (token.jkt && token.jkt !== thumbprint) {
      return [400, 'invalid_dpop_proof', 'DPoP proof key does not match the token'];
    }
    return { token };
  }

  async function logout(req, res, path) {
    let form = {};
    let answer;
    if (req.method !== 'POST') {
      answer = [405, 'invalid_request', 'logout takes a POST'];
    } else {
      form = querystring.parse(await readBody(req));
      answer = await logoutRefusal(req, form);
    }
    if (Array.isArray(answer)) {
      const [status, error, description] = answer;
      record(req, path, form, status, { error });
      sendOAuthError(res, status, error, description);
      return;
    }
    await endGrant(answer.token.grantId);
    await endBrowserSession(answer.token.sessionUid);
    record(req, path, form, 204);
    await heldBack();
    res.writeHead(204);
    res.end();
  }

  // Signs the test user in, then grants everything the client asked for.
  async function interaction(req, res) {
    const details = await provider.interactionDetails(req, res);
    const { prompt, params, session } = details;
    if (prompt.name === 'login') {
      await provider.interactionFinished(req, res, { login: { accountId: TEST_USER } },
        { mergeWithLastSubmission: false });
      return;
    }
    const existing = details.grantId && await provider.Grant.find(details.grantId);
    const grant = existing || new provider.Grant({ accountId: session.accountId, clientId: params.client_id });
    if (params.scope) grant.addOIDCScope(params.scope);
    const grantId = await grant.save();
    state.grants.add(grantId);
    await provider.interactionFinished(req, res, { consent: { grantId } }, { mergeWithLastSubmission: true });
  }

  async function liveAccessTokens() {
    const live = [];
    for (const jti of state.accessTokens) {
      const token = await provider.AccessToken.find(jti);
      if (!token) {
        state.accessTokens.delete(jti);
        continue;
      }
      live.push({ token: jti, sub: token.accountId, scope: token.scope, exp: token.exp, grant: token.grantId });
    }
    return live;
  }

  async function control(req, res, url) {
    const route = `${req.method} ${url.pathname}`;
    if (route === 'POST /__control/revoke-grants') {
      const grants = [...state.grants];
      await Promise.all(grants.map(endGrant));
      sendJson(res, 200, { revoked: grants.length });
    } else if (route === 'POST /__control/access-token-ttl') {
      const seconds = Number(url.searchParams.get('seconds'));
      if (!Number.isInteger(seconds) || seconds <= 0) {
        sendJson(res, 400, { error: 'seconds must be a positive integer' });
        return;
      }
      state.accessTokenTtl = seconds;
      sendJson(res, 200, { seconds });
    } else if (route === 'POST /__control/expire-access-tokens') {
      const live = await liveAccessTokens();
      await Promise.all(live.map(async ({ token }) => (await provider.AccessToken.find(token))?.destroy()));
      sendJson(res, 200, { expired: live.length });
    } else if (route === 'GET /__control/requests') {
      sendJson(res, 200, state.requests);
    } else if (route === 'GET /__control/access-tokens') {
      sendJson(res, 200, await liveAccessTokens());
    } else if (route === 'POST /__control/hold-answers') {
      const skip = Number(url.searchParams.get('skip') ?? 0);
      if (!Number.isInteger(skip) || skip < 0) {
        sendJson(res, 400, { error: 'skip must be a whole number' });
        return;
      }
      state.hold.on = true;
      state.hold.skip = skip;
      sendJson(res, 200, { skip });
    } else if (route === 'GET /__control/held-answers') {
      sendJson(res, 200, { held: state.hold.waiting.length });
    } else if (route === 'POST /__control/release-answers') {
      const { waiting } = state.hold;
      state.hold = { on: false, skip: 0, waiting: [] };
      waiting.forEach((release) => release());
      sendJson(res, 200, { released: waiting.length });
    } else {
      sendJson(res, 404, { error: `no control route ${route}` });
    }
  }

  const providerCallback = provider.callback();

  // oidc-provider sees paths below the realm but keeps the original URL, from which it derives
  // the mount path for every address it writes (and for the DPoP htu check).
  function mountProvider(req, res) {
    req.originalUrl = req.url;
    req.url = req.url.slice(REALM.length) || '/';
    providerCallback(req, res);
  }

  async function route(req, res) {
    const url = new URL(req.url, issuer);
    if (url.pathname.startsWith('/__control/')) return control(req, res, url);
    if (url.pathname.startsWith('/interaction/')) return interaction(req, res);
    if (url.pathname === `${REALM}${OIDC_PATH}/logout`) return logout(req, res, url.pathname);
    if (url.pathname === REALM || url.pathname.startsWith(`${REALM}/`)) return mountProvider(req, res);
    return sendJson(res, 404, { error: 'not_found' });
  }

  return (req, res) => {
    route(req, res).catch((err) => {
      console.error('idp request failed:', err);
      if (!res.headersSent) sendJson(res, 500, { error: 'server_error', error_description: err.message });
      else res.destroy();
    });
  };
}

async function main() {
  const { default: Provider } = await import('oidc-provider');
  const server = http.createServer();
  const port = await listen(server, parsePort(process.argv));
  const issuer = `http://127.0.0.1:${port}${REALM}`;
  server.on('request', createIdp(Provider, issuer));

  const stop = () => process.exit(0);
  process.on('SIGTERM', stop);
  process.stdin.on('end', stop);
  process.stdin.on('close', stop);
  process.stdin.resume();

  process.stdout.write(`${JSON.stringify({ port, issuer })}\n`);
}

main().catch((err) => {
  console.error('idp failed to start:', err);
  process.exit(1);
});
