#!/usr/bin/env bash
# Times the command-line program over repeated runs (a benchmark, not a test):
#   ombrivale --version
#   ombrivale ls --json      against the local stand-ins, a catalog of 5,000 accesses, session
#                            resume included
#   curl                     fetching the same catalog answer, in the same run, for comparison
# Prints the wall time per run and the process's own CPU time (user + sys of the waited-for
# children, from the shell's `times`). Goals: --version under 5 ms, ls --json under 30 ms of CPU.
#
#   bench/cli_bench.sh [runs]     (default 50; builds build-release first)
set -euo pipefail
export LC_ALL=C # EPOCHREALTIME and awk agree on the decimal point
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-50}
exe=$root/build-release/cli/ombrivale

source bench/stand_ins.sh
rerun_in_throwaway_keyring build-release "$root/bench/cli_bench.sh" "$runs"
open_work_folder
start_idp_and_service

node -e '
  const items = [];
  for (let i = 0; i < 5000; i++) {
    items.push({ id: `acesso-${i}`, name: `Acesso número ${i}`, type: ["rdp", "app", "terminal"][i % 3],
      online: i % 4 !== 0, favorite: i % 10 === 0, platform: i % 2 ? "windows" : "linux",
      credential: i % 5 ? null : { id: `cred-${i}`, username: "ana", domain: "ACME" },
      category: i % 7 ? { id: `cat-${i % 7}`, name: `Categoria ${i % 7}`, position: i % 7 } : null,
      iconUrl: `/api/v1/workspaces/bench/connections/acesso-${i}/icon` });
  }
  process.stdout.write(JSON.stringify({ catalogs: { bench: { items } } }));' | control fixture
echo '{"tokens":["bench-token"]}' | control tokens

sign_in "$exe"
catalog_bytes=$(curl --silent --noproxy '*' -H 'Authorization: Bearer bench-token' \
  "$api/api/v1/workspaces/bench/catalog" | wc -c)
listed=$("$exe" ls --json --workspace bench | grep -o '"id":"acesso-' | wc -l)

measure() { # label, then the command
  local label=$1 wall0 wall1
  shift
  "$@" >/dev/null # warm-up: page cache, the keyring daemon, the stand-ins' JIT
  times >"$work/before"
  wall0=$EPOCHREALTIME
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
  wall1=$EPOCHREALTIME
  times >"$work/after"
  awk -v l="$label" -v n="$runs" -v w0="$wall0" -v w1="$wall1" -v cpu="$(children_cpu_ms "$work/before" "$work/after")" \
    'BEGIN { printf "%-34s %9.2f ms wall/run %9.2f ms CPU/run\n", l, (w1 - w0) * 1000 / n, cpu / n }'
}

echo "catalog: $listed accesses, $catalog_bytes bytes of JSON; $runs runs each"
measure "ombrivale --version" "$exe" --version
measure "ombrivale ls --json (5,000)" "$exe" ls --json --workspace bench
measure "curl, the same catalog answer" curl --silent --noproxy '*' -H 'Authorization: Bearer bench-token' \
  "$api/api/v1/workspaces/bench/catalog"
echo "goals: --version < 5 ms; ls --json < 30 ms CPU (user + sys)"
