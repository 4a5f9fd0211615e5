#!/usr/bin/env bash
# Makes throwaway certificates for the wss gateway tests in DIR (created if missing), so no private key
# ever lives in the tree:
#   ca.pem                          the test CA a test trusts (SSL_CERT_FILE=DIR/ca.pem)
#   trusted.pem, trusted.key        server certificate for localhost, gateway.localhost (a name of
#                                   this machine that the programs do not count as loopback) and
#                                   127.0.0.1, signed by ca.pem
#   wrong-host.pem, wrong-host.key  signed by ca.pem, but only for wrong-host.invalid
#   untrusted.pem, untrusted.key    for localhost and 127.0.0.1, signed by another CA nobody trusts
# Usage: make-test-ca.sh DIR
set -euo pipefail

dir=${1:?usage: make-test-ca.sh DIR}
mkdir -p "$dir"
cd "$dir"
umask 077

new_key() {
  openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null
}

new_ca() {  # name subject
  new_key "$1.key"
  openssl req -x509 -new -key "$1.key" -subj "/CN=$2" -days 2 -sha256 \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
    -out "$1.pem" 2>/dev/null
}

new_server() {  # name ca subject-alt-names
  local ext
  ext=$(mktemp)
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' "$3" >"$ext"
  new_key "$1.key"
  openssl req -new -key "$1.key" -subj "/CN=$1" -out "$1.csr" 2>/dev/null
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days 2 -sha256 \
    -extfile "$ext" -out "$1.pem" 2>/dev/null
  rm -f "$1.csr" "$ext"
}

new_ca ca "Ombrivale test CA"
new_ca other-ca "Untrusted test CA"
new_server trusted ca "DNS:localhost,DNS:gateway.localhost,IP:127.0.0.1"
new_server wrong-host ca "DNS:wrong-host.invalid"
new_server untrusted other-ca "DNS:localhost,IP:127.0.0.1"
# Only the certificates and server keys are needed from here on.
rm -f ca.key other-ca.key ./*.srl
chmod 644 ./*.pem
