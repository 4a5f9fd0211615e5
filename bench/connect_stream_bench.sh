#!/usr/bin/env bash
# Streams 256 MiB of remote output through `ombrivale connect -c` into /dev/null (a benchmark, not a
# test): the stand-in device agent sends full DATA frames as fast as the client takes them. Each
# round also runs the same command on a stream of no bytes, which costs the client only its
# session set-up (start-up, sign-in resume, token, key agreement, handshake), and `openssl speed`
# measures AES-256-GCM alone at 16 KiB blocks, the floor of this channel: every byte is opened once.
# Prints, as medians of the rounds (alternated, so that the machine's load falls on each alike), the
# set-up's CPU time (user + sys), the client's CPU time per MiB streamed with the set-up taken off,
# AES-GCM's next to it, their ratio, and the wall throughput.
# Goal: the client within 2 times AES-GCM alone, and a throughput set by the agent, not by us.
#
#   bench/connect_stream_bench.sh [MiB] [rounds]    (default 256 and 3; builds a Release build first,
#                                                   in $OMBRIVALE_BENCH_BUILD, default build-release)
set -euo pipefail
export LC_ALL=C # EPOCHREALTIME and awk agree on the decimal point
cd "$(dirname "$0")/.."
root=$PWD
mib=${1:-256}
rounds=${2:-3}
build=${OMBRIVALE_BENCH_BUILD:-build-release}
exe=$root/$build/cli/ombrivale

source bench/stand_ins.sh
rerun_in_throwaway_keyring "$build" "$root/bench/connect_stream_bench.sh" "$mib" "$rounds"
open_work_folder
start_idp_and_service
start_peer gateway node tests/peers/gateway.js
gateway_port=$(port_of gateway "${pids[2]}")
echo '{"catalogs":{"bench":{"items":[{"id":"stream","name":"Stream","type":"terminal","online":true,
  "favorite":false,"credential":{"id":"cred-1","username":"ana","domain":"ACME"}}]}},
  "credentials":{"bench":[{"id":"cred-1","username":"ana","domain":"ACME","kind":"password",
  "createdAt":"2024-03-01T12:00:00Z","updatedAt":"2024-03-01T12:00:00Z"}]}}' | control fixture
sign_in "$exe"

# One run of the command on a stream of $1 bytes: sets run_ms (its CPU) and run_s (its wall time),
# and checks that the agent streamed every byte.
run_stream() {
  echo "{\"scenario\":\"stream:$1\",\"gateway\":\"ws://127.0.0.1:$gateway_port\"}" | control terminal
  times >"$work/before"
  local wall0=$EPOCHREALTIME
  "$exe" connect stream --workspace bench -c stream </dev/null >/dev/null 3>&-
  local wall1=$EPOCHREALTIME
  times >"$work/after"
  local streamed
  streamed=$(curl --silent --noproxy '*' "http://127.0.0.1:$gateway_port/__control/sessions" |
    node -e 'let t = ""; process.stdin.on("data", (d) => (t += d)).on("end", () => {
      const s = JSON.parse(t).at(-1); console.log(s.streamed ?? 0, s.errors.length); });')
  local streamed_bytes agent_errors
  read -r streamed_bytes agent_errors <<<"$streamed"
  if ((streamed_bytes != $1 || agent_errors != 0)); then
    echo "the agent streamed $streamed_bytes of $1 bytes and saw $agent_errors protocol errors" >&2
    exit 1
  fi
  run_ms=$(children_cpu_ms "$work/before" "$work/after")
  run_s=$(awk -v a="$wall0" -v b="$wall1" 'BEGIN { print b - a }')
}

bytes=$((mib * 1048576))
for ((round = 1; round <= rounds; round++)); do
  run_stream 0
  setup_ms=$run_ms
  run_stream "$bytes"
  # "AES-256-GCM  2791931.90k": thousands of bytes per CPU second at 16 KiB blocks.
  gcm_kbps=$(openssl speed -evp aes-256-gcm -bytes 16384 -seconds 3 2>/dev/null |
    awk '/^AES-256-GCM/ { sub("k", "", $2); print $2 }')
  echo "$setup_ms $run_ms $run_s $gcm_kbps" >>"$work/rounds"
  awk -v round="$round" -v mib="$mib" '{ client = ($2 - $1) / mib; gcm = 1000 * 1048576 / ($4 * 1000) }
    END { printf "round %d: set-up %.0f ms, client %.3f ms/MiB, AES-GCM %.3f ms/MiB, %.2fx\n", round, $1, client, gcm, client / gcm }' \
    <(tail -n 1 "$work/rounds")
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
setup=$(awk '{ print $1 }' "$work/rounds" | median)
client=$(awk -v mib="$mib" '{ print ($2 - $1) / mib }' "$work/rounds" | median)
gcm=$(awk '{ print 1000 * 1048576 / ($4 * 1000) }' "$work/rounds" | median)
ratio=$(awk '{ print (($2 - $1) / '"$mib"') / (1000 * 1048576 / ($4 * 1000)) }' "$work/rounds" | median)
throughput=$(awk -v mib="$mib" '{ print mib / $3 }' "$work/rounds" | median)
awk -v mib="$mib" -v rounds="$rounds" -v setup="$setup" -v client="$client" -v gcm="$gcm" -v ratio="$ratio" \
  -v throughput="$throughput" 'BEGIN {
  printf "streamed:          %d MiB through ombrivale connect -c to /dev/null, %d rounds (medians)\n", mib, rounds
  printf "session set-up:    %.0f ms client CPU (user+sys, the same command on an empty stream)\n", setup
  printf "client CPU:        %.3f ms per MiB (set-up taken off)\n", client
  printf "AES-256-GCM alone: %.3f ms per MiB (openssl speed, 16 KiB blocks)\n", gcm
  printf "ratio:             %.2fx (goal: within 2x; the median of each round'"'"'s own ratio)\n", ratio
  printf "throughput:        %.1f MiB/s wall\n", throughput
}'
