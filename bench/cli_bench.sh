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

# The sign-in stores a login in the keyring: use a throwaway one, never the user's own.
if [[ -z ${OMBRIVALE_BENCH_IN_THROWAWAY_KEYRING-} ]]; then
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-release --target ombrivale
  OMBRIVALE_BENCH_IN_THROWAWAY_KEYRING=1 exec scripts/with-keyring "$root/bench/cli_bench.sh" "$runs"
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

api=http://127.0.0.1:$service_port
export OMBRIVALE_API_URL=$api OMBRIVALE_ISSUER=http://127.0.0.1:$idp_port/realms/test
export PATH=$root/tests/peers:$PATH

control() { curl --silent --show-error --fail --noproxy '*' -X POST -H 'Content-Type: application/json' \
  --data-binary @- "$api/__control/$1" >/dev/null; }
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

"$exe" login 3>&- >/dev/null 2>"$work/login.err" || { cat "$work/login.err" >&2; exit 1; }
catalog_bytes=$(curl --silent --noproxy '*' -H 'Authorization: Bearer bench-token' \
  "$api/api/v1/workspaces/bench/catalog" | wc -c)
listed=$("$exe" ls --json --workspace bench | grep -o '"id":"acesso-' | wc -l)

# The shell's `times` reports, on its second line, the user and sys time of the children it has
# waited for ("0m0.123s 0m0.045s"). It has to run in this shell: a command substitution's subshell
# has no children of its own.
children_cpu_ms() { # the two files `times` wrote before and after: the difference in ms
  awk 'FNR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); t += p[1] * 60 + p[2] }
                  total[FILENAME] = t }
       END { printf "%.3f", (total[ARGV[2]] - total[ARGV[1]]) * 1000 }' "$1" "$2"
}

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
