# Sourced by the benchmarks that run the program against the local stand-ins (from the checkout's
# root, with $root set): the throwaway keyring, the peers, their control calls and the CPU clock.

# The sign-in stores a login in the keyring: build the program, then run the calling script again
# in a throwaway keyring, never the user's own.
rerun_in_throwaway_keyring() { # build folder, then the script's path and its arguments
  [[ -z ${OMBRIVALE_BENCH_IN_THROWAWAY_KEYRING-} ]] || return 0
  local build=$1
  shift
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target ombrivale
  OMBRIVALE_BENCH_IN_THROWAWAY_KEYRING=1 exec scripts/with-keyring "$@"
}

# A scratch folder in $work, removed with the peers when the script exits.
open_work_folder() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/ombrivale-bench-XXXXXX")
  pids=()
  trap stop EXIT
  # The stand-ins exit when their standard input closes; this script holds the FIFO's only writer.
  mkfifo "$work/alive"
}
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}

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

# The identity provider and the service, with the program pointed at them and the stand-in browser
# on PATH; sets idp_port, service_port and api.
start_idp_and_service() {
  start_peer idp node tests/peers/idp.js
  exec 3>"$work/alive"
  idp_port=$(port_of idp "${pids[0]}")
  start_peer service node tests/peers/service.js --idp "http://127.0.0.1:$idp_port"
  service_port=$(port_of service "${pids[1]}")

  api=http://127.0.0.1:$service_port
  export OMBRIVALE_API_URL=$api OMBRIVALE_ISSUER=http://127.0.0.1:$idp_port/realms/test
  export PATH=$root/tests/peers:$PATH
}

control() { curl --silent --show-error --fail --noproxy '*' -X POST -H 'Content-Type: application/json' \
  --data-binary @- "$api/__control/$1" >/dev/null; }

sign_in() { # the program
  "$1" login 3>&- >/dev/null 2>"$work/login.err" || { cat "$work/login.err" >&2; exit 1; }
}

# The shell's `times` reports, on its second line, the user and sys time of the children it has
# waited for ("0m0.123s 0m0.045s"). It has to run in the measuring shell: a command substitution's
# subshell has no children of its own.
children_cpu_ms() { # the two files `times` wrote before and after: the difference in ms
  awk 'FNR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); t += p[1] * 60 + p[2] }
                  total[FILENAME] = t }
       END { printf "%.3f", (total[ARGV[2]] - total[ARGV[1]]) * 1000 }' "$1" "$2"
}
