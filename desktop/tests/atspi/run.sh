#!/usr/bin/env bash
# The desktop application end to end through the accessibility interface, as a screen reader user
# would drive it: sign in, search, open an access, hear what the controls are and whether they
# work; then with the keyboard alone; then the whole of
# a catalog taller than the window by the arrow keys. A warning of the views while it runs fails
# the run. Everything runs in a throwaway world: an X server (Xvfb), a D-Bus session with its own
# keyring and accessibility bus, the stand-in identity provider, service, browser and session
# program.
#   desktop/tests/atspi/run.sh BUILD_FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:?usage: $0 BUILD_FOLDER}" && pwd)

if [[ -z ${OMBRIVALE_ATSPI_INSIDE-} ]]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/ombrivale-atspi-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  export OMBRIVALE_ATSPI_INSIDE=1 OMBRIVALE_ATSPI_WORK=$work
  status=0
  # Not `xvfb-run -a`: it picks a display number before its server takes it, so two runs side by
  # side can pick the same one and the application meets the other run's server, or none.
  "$root/desktop/tests/on-xvfb.sh" dbus-run-session -- "$0" "$build" || status=$?
  exit "$status"
fi

work=$OMBRIVALE_ATSPI_WORK
pids=()
stop() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap stop EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The password only unlocks this throwaway keyring.
printf throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null

# The program where the bundle puts it, beside a stand-in session program that records each launch.
mkdir -p "$work/app" "$work/launches"
ln "$build/desktop/ombrivale-app" "$work/app/ombrivale-app" 2>/dev/null || cp "$build/desktop/ombrivale-app" "$work/app/"
ln -s "$build/tests/support/ombrivale-session-stub" "$work/app/ombrivale-session"
export OMBRIVALE_SESSION_STUB_RECORD=$work/launches
# Each launch stays pending until a script lets it go, so that what the window shows meanwhile can
# be looked at.
export OMBRIVALE_SESSION_STUB_SCRIPT=$'read\nawait launch-released'

# The stand-ins end when their standard input closes: this script holds the FIFO's only writer.
mkfifo "$work/alive"
start_peer() { # name, then the command; its ready line lands in $work/<name>.ready
  local name=$1
  shift
  "$@" <"$work/alive" >"$work/$name.ready" 2>"$work/$name.log" &
  pids+=($!)
}
port_of() { # name: waits for the peer's ready line and prints its port
  # The tests' one shared limit: a loaded machine may take long, a stand-in that never starts may not.
  local give_up=$((SECONDS + 60))
  until [[ -s $work/$1.ready ]]; do
    ((SECONDS < give_up)) || { echo "the stand-in $1 did not start" >&2; cat "$work/$1.log" >&2; exit 1; }
    sleep 0.05
  done
  grep -o '"port":[0-9]*' "$work/$1.ready" | cut -d: -f2
}
start_peer idp node "$root/tests/peers/idp.js" --port 0
exec 3>"$work/alive"
idp=http://127.0.0.1:$(port_of idp)
start_peer service node "$root/tests/peers/service.js" --port 0 --idp "$idp"
export OMBRIVALE_API_URL=http://127.0.0.1:$(port_of service)
export OMBRIVALE_ISSUER=$idp/realms/test
# The stand-in browser signs the test user in without a page.
export PATH=$root/tests/peers:$PATH OMBRIVALE_TEST_BROWSER_LOG=$work/browser.log OMBRIVALE_TEST_BROWSER_JAR=$work/jar.txt

# Xvfb has no graphics card: Qt Quick's own software renderer draws the window.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software
"$work/app/ombrivale-app" >"$work/app.log" 2>&1 &
app=$!
pids+=("$app")

status=0
/usr/bin/python3 "$root/desktop/tests/atspi/sign_in_search_open.py" "$app" "$work/launches" || status=$?
((status != 0)) || /usr/bin/python3 "$root/desktop/tests/atspi/preferences.py" "$app" || status=$?
((status != 0)) || /usr/bin/python3 "$root/desktop/tests/atspi/states_and_roles.py" "$app" || status=$?
if ((status == 0)); then
  # The keyboard's turn, on a fresh start that resumes the stored login.
  kill "$app"
  wait "$app" || true
  "$work/app/ombrivale-app" >>"$work/app.log" 2>&1 &
  app=$!
  pids+=("$app")
  /usr/bin/python3 "$root/desktop/tests/atspi/keys_and_focus.py" "$app" "$work/launches" || status=$?
fi
if ((status == 0)); then
  # The whole of a large catalog by the arrow keys, on a fresh start (the last script quit it).
  wait "$app" || true
  "$work/app/ombrivale-app" >>"$work/app.log" 2>&1 &
  app=$!
  pids+=("$app")
  /usr/bin/python3 "$root/desktop/tests/atspi/catalog_keys.py" "$app" || status=$?
fi
# The application marks each warning of its views (rules/qml_warning.h): one fails the run.
if grep -F "aviso do QML: " "$work/app.log" >"$work/qml-warnings"; then
  echo "--- the views warned while the application ran:" >&2
  cat "$work/qml-warnings" >&2
  status=1
fi
if ((status != 0)); then
  echo "--- application output" >&2
  cat "$work/app.log" >&2
fi
exit "$status"
