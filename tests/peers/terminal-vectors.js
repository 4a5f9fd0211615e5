// Prints the fixed test vectors of the terminal channel's keys and frames, computed with node's
// crypto, an implementation independent of the client's. The C++ tests hold the printed values;
// run `node terminal-vectors.js` to see them again.
'use strict';
const crypto = require('node:crypto');

const label = Buffer.from('ombrivale-terminal-v01', 'ascii');
const clientScalar = Buffer.from('1f'.repeat(32), 'hex');
const agentScalar = Buffer.from('c0ffee'.padEnd(64, '0'), 'hex');
const jti = 'grant-7f3a';

const client = crypto.createECDH('prime256v1');
client.setPrivateKey(clientScalar);
const agent = crypto.createECDH('prime256v1');
agent.setPrivateKey(agentScalar);

const shared = client.computeSecret(agent.getPublicKey());
const keys = Buffer.from(crypto.hkdfSync('sha256', shared, Buffer.from(jti, 'utf8'), label, 64));
const clientToAgent = keys.subarray(0, 32);
const agentToClient = keys.subarray(32);

function nonce(direction, counter) {
  const n = Buffer.alloc(12);
  n[0] = direction;
  n.writeBigUInt64BE(BigInt(counter), 4);
  return n;
}

function seal(key, direction, counter, kind, payload) {
  const cipher = crypto.createCipheriv('aes-256-gcm', key, nonce(direction, counter));
  cipher.setAAD(Buffer.from([kind]));
  return Buffer.concat([cipher.update(payload), cipher.final(), cipher.getAuthTag()]);
}

const b64url = (value) => Buffer.from(JSON.stringify(value)).toString('base64url');

console.log(JSON.stringify({
  clientScalar: clientScalar.toString('hex'),
  clientPublicKey: client.getPublicKey().toString('hex'),
  agentPublicKeyUncompressed: agent.getPublicKey().toString('base64'),
  agentPublicKeyCompressed: agent.getPublicKey(null, 'compressed').toString('base64'),
  sharedSecret: shared.toString('hex'),
  jti,
  clientToAgent: clientToAgent.toString('hex'),
  agentToClient: agentToClient.toString('hex'),
  // DATA "ls -l\n" from the client, counter 0.
  clientData: seal(clientToAgent, 1, 0, 2, Buffer.from('ls -l\n')).toString('hex'),
  // STDERR "falhou" from the agent, counter 7.
  agentStderr: seal(agentToClient, 2, 7, 9, Buffer.from('falhou')).toString('hex'),
  // An empty PING from the client, counter 3.
  clientPing: seal(clientToAgent, 1, 3, 6, Buffer.alloc(0)).toString('hex'),
  grant: `${b64url({ alg: 'ES256' })}.${b64url({ jti, sub: 'u1' })}.c2ln`,
}, null, 2));
