#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb), where Qt Quick draws with OpenGL (Mesa's
# llvmpipe without a graphics card). The server picks a free display number itself, so runs side
# by side never race for one.
#   desktop/tests/on-xvfb.sh COMMAND [ARGUMENT...]
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/ombrivale-xvfb-XXXXXX")
server=
stop() {
  if [[ -n $server ]]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap stop EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/log" &
server=$!
# The tests' one shared limit: a loaded machine may take long, a server that never starts may not.
give_up=$((SECONDS + 60))
until [[ -s $work/display ]]; do
  kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; cat "$work/log" >&2; exit 1; }
  ((SECONDS < give_up)) || { echo "Xvfb did not start within a minute" >&2; exit 1; }
  sleep 0.05
done
status=0
DISPLAY=:$(tr -d '\n' <"$work/display") QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
