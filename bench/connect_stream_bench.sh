#!/usr/bin/env bash
# Streams 256 MiB of remote output through `ombrivale connect -c` into /dev/null (a benchmark, not a
# test): the stand-in device agent sends full DATA frames as fast as the client takes them. In the
# same run, `openssl speed` measures AES-256-GCM alone at 16 KiB blocks, the floor of this channel:
# every byte is opened once. Prints the client's own CPU time (user + sys) per MiB next to
# AES-GCM's, their ratio, and the wall throughput.
# Goal: the client within 3 times AES-GCM alone, and a throughput set by the agent, not by us.
#
#   bench/connect_stream_bench.sh [MiB]    (default 256; builds a Release build first, in
#                                           $OMBRIVALE_BENCH_BUILD, default build-release)
set -euo pipefail
export LC_ALL=C # EPOCHREALTIME and awk agree on the decimal point
cd "$(dirname "$0")/.."
root=$PWD
mib=${1:-256}
build=${OMBRIVALE_BENCH_BUILD:-build-release}
exe=$root/$build/cli/ombrivale

# The sign-in stores a login in the keyring: use a throwaway one, never the user's own.
if [[ -z ${OMBRIVALE_BENCH_IN_THROWAWAY_KEYRING-} ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target ombrivale
  OMBRIVALE_BENCH_IN_THROWAWAY_KEYRING=1 exec scripts/with-keyring "$root/bench/connect_stream_bench.sh" "$mib"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ombrivale-bench-XXXXXX")
pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop EXIT

# The stand-ins exit when their standard input closes; this script holds the FIFO's only writer.
mkfifo "$work/alive"
start_peer() { # name, then the command
  local name=$1
  shift
  "$@" <"$work/alive" >"$work/$name.ready" 2>"$work/$name.log" &
  pids+=($!)
}
port_of() { # name, pid: waits for the ready line {"port":N,...} and prints N
  local tries=0
  until [[ -s $work/$1.ready ]]; do
    if ! kill -0 "$2" 2>/dev/null || ((++tries > 300)); then
      cat "$work/$1.log" >&2
      exit 1
    fi
    sleep 0.05
  done
  sed -E 's/.*"port":([0-9]+).*/\1/' "$work/$1.ready"
}

start_peer idp node tests/peers/idp.js
exec 3>"$work/alive"
idp_port=$(port_of idp "${pids[0]}")
start_peer service node tests/peers/service.js --idp "http://127.0.0.1:$idp_port"
service_port=$(port_of service "${pids[1]}")
start_peer gateway node tests/peers/gateway.js
gateway_port=$(port_of gateway "${pids[2]}")

api=http://127.0.0.1:$service_port
export OMBRIVALE_API_URL=$api OMBRIVALE_ISSUER=http://127.0.0.1:$idp_port/realms/test
export PATH=$root/tests/peers:$PATH

control() { curl --silent --show-error --fail --noproxy '*' -X POST -H 'Content-Type: application/json' \
  --data-binary @- "$api/__control/$1" >/dev/null; }
echo '{"catalogs":{"bench":{"items":[{"id":"stream","name":"Stream","type":"terminal","online":true,
  "favorite":false,"credential":{"id":"cred-1","username":"ana","domain":"ACME"}}]}},
  "credentials":{"bench":[{"id":"cred-1","username":"ana","domain":"ACME","kind":"password",
  "createdAt":"2024-03-01T12:00:00Z","updatedAt":"2024-03-01T12:00:00Z"}]}}' | control fixture
bytes=$((mib * 1048576))
echo "{\"scenario\":\"stream:$bytes\",\"gateway\":\"ws://127.0.0.1:$gateway_port\"}" | control terminal

"$exe" login 3>&- >/dev/null 2>"$work/login.err" || { cat "$work/login.err" >&2; exit 1; }

# The shell's `times` reports, on its second line, the user and sys time of the children it has
# waited for ("0m0.123s 0m0.045s"); it has to run in this shell, not in a command substitution.
children_cpu_ms() { # the two files `times` wrote before and after: the difference in ms
  awk 'FNR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); t += p[1] * 60 + p[2] }
                  total[FILENAME] = t }
       END { printf "%.3f", (total[ARGV[2]] - total[ARGV[1]]) * 1000 }' "$1" "$2"
}

times >"$work/before"
wall0=$EPOCHREALTIME
"$exe" connect stream --workspace bench -c stream </dev/null >/dev/null 3>&-
wall1=$EPOCHREALTIME
times >"$work/after"
client_cpu_ms=$(children_cpu_ms "$work/before" "$work/after")
streamed=$(curl --silent --noproxy '*' "http://127.0.0.1:$gateway_port/__control/sessions" |
  node -e 'let t = ""; process.stdin.on("data", (d) => (t += d)).on("end", () => {
    const s = JSON.parse(t).at(-1); console.log(s.streamed ?? 0, s.errors.length); });')
read -r streamed_bytes agent_errors <<<"$streamed"
if ((streamed_bytes != bytes || agent_errors != 0)); then
  echo "the agent streamed $streamed_bytes of $bytes bytes and saw $agent_errors protocol errors" >&2
  exit 1
fi

# "AES-256-GCM  2791931.90k": thousands of bytes per CPU second at 16 KiB blocks.
gcm_kbps=$(openssl speed -evp aes-256-gcm -bytes 16384 -seconds 3 2>/dev/null | awk '/^AES-256-GCM/ { sub("k", "", $2); print $2 }')

awk -v mib="$mib" -v cpu="$client_cpu_ms" -v w0="$wall0" -v w1="$wall1" -v kbps="$gcm_kbps" 'BEGIN {
  client = cpu / mib
  gcm = 1000 * 1048576 / (kbps * 1000)
  printf "streamed:          %d MiB through ombrivale connect -c to /dev/null\n", mib
  printf "client CPU:        %.3f ms per MiB (%.0f ms user+sys, session set-up included)\n", client, cpu
  printf "AES-256-GCM alone: %.3f ms per MiB (openssl speed, 16 KiB blocks)\n", gcm
  printf "ratio:             %.2fx (goal: within 3x)\n", client / gcm
  printf "throughput:        %.1f MiB/s wall (%.2f s)\n", mib / (w1 - w0), w1 - w0
}'
