#!/usr/bin/env bash
# Streams 256 MiB of remote output through `ombrivale connect -c` into /dev/null (a benchmark, not a
# test): the stand-in device agent sends full DATA frames as fast as the client takes them. In the
# same run, `openssl speed` measures AES-256-GCM alone at 16 KiB blocks, the floor of this channel:
# every byte is opened once. Prints the client's own CPU time (user + sys) per MiB next to
# AES-GCM's, their ratio, and the wall throughput.
# Goal: the client within 2 times AES-GCM alone, and a throughput set by the agent, not by us.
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

source bench/stand_ins.sh
rerun_in_throwaway_keyring "$build" "$root/bench/connect_stream_bench.sh" "$mib"
open_work_folder
start_idp_and_service
start_peer gateway node tests/peers/gateway.js
gateway_port=$(port_of gateway "${pids[2]}")
echo '{"catalogs":{"bench":{"items":[{"id":"stream","name":"Stream","type":"terminal","online":true,
  "favorite":false,"credential":{"id":"cred-1","username":"ana","domain":"ACME"}}]}},
  "credentials":{"bench":[{"id":"cred-1","username":"ana","domain":"ACME","kind":"password",
  "createdAt":"2024-03-01T12:00:00Z","updatedAt":"2024-03-01T12:00:00Z"}]}}' | control fixture
bytes=$((mib * 1048576))
echo "{\"scenario\":\"stream:$bytes\",\"gateway\":\"ws://127.0.0.1:$gateway_port\"}" | control terminal

sign_in "$exe"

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
  printf "ratio:             %.2fx (goal: within 2x)\n", client / gcm
  printf "throughput:        %.1f MiB/s wall (%.2f s)\n", mib / (w1 - w0), w1 - w0
}'
