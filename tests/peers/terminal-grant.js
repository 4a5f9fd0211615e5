// What the stand-in service hands out with a terminal token and what the stand-in device agent
// (gateway.js) checks on the other side: the agent's key pair, the grant and the sealed credential.
// Only node: built-ins, so the service keeps running without npm install.
'use strict';

const crypto = require('node:crypto');

// A fixed agent key, so the service and the gateway agree on it without talking to each other.
// Derived from a seed rather than written out: it is test material, not a secret.
const agentKey = crypto.createECDH('prime256v1');
agentKey.setPrivateKey(crypto.createHash('sha256').update('ombrivale stand-in device agent').digest());
const AGENT_PUBLIC_KEY = agentKey.getPublicKey().toString('base64');

// The grant is signed so that a client which mixes up grants is caught; only the stand-ins know the key.
const GRANT_KEY = crypto.createHash('sha256').update('ombrivale stand-in grant key').digest();
const GRANT_HEADER = Buffer.from(JSON.stringify({ alg: 'HS256', typ: 'JWT' })).toString('base64url');

const signature = (text) => crypto.createHmac('sha256', GRANT_KEY).update(text).digest('base64url');

// claims: {bpk?: the client's public key as sent to the service, cmd?: the authorized command}.
function makeGrant(claims) {
  const payload = Buffer.from(JSON.stringify({ jti: crypto.randomUUID(), ...claims })).toString('base64url');
  return `${GRANT_HEADER}.${payload}.${signature(`${GRANT_HEADER}.${payload}`)}`;
}

// The grant's claims, or null when it is not one of ours.
function readGrant(grant) {
  const pieces = typeof grant === 'string' ? grant.split('.') : [];
  if (pieces.length !== 3 || signature(`${pieces[0]}.${pieces[1]}`) !== pieces[2]) return null;
  try {
    const claims = JSON.parse(Buffer.from(pieces[1], 'base64url').toString('utf8'));
    return typeof claims?.jti === 'string' && claims.jti !== '' ? claims : null;
  } catch {
    return null;
  }
}

// The real credential is encrypted for the agent; here it only has to reach the agent untouched, so
// the agent's recording can show which logon the client chose.
const sealCredential = (logon) => `sealed:${Buffer.from(JSON.stringify(logon)).toString('base64')}`;

function openSealedCredential(sealed) {
  if (typeof sealed !== 'string' || !sealed.startsWith('sealed:')) return null;
  try {
    return JSON.parse(Buffer.from(sealed.slice('sealed:'.length), 'base64').toString('utf8'));
  } catch {
    return null;
  }
}

// The answer of the terminal token request. The token names the scenario the gateway plays.
function terminalToken({ scenario, gateway, bpk, command, logon }) {
  const claims = {};
  if (bpk !== undefined) claims.bpk = bpk;
  if (command !== undefined) claims.cmd = command;
  return {
    token: `scenario:${scenario}`,
    proxyAddress: gateway,
    grant: makeGrant(claims),
    agentPublicKey: AGENT_PUBLIC_KEY,
    sealedCredential: sealCredential(logon),
  };
}

module.exports = { agentKey, AGENT_PUBLIC_KEY, readGrant, openSealedCredential, terminalToken };
