#!/usr/bin/env bash
# Installs the bundle with scripts/install-bundle into a throwaway home and checks the layout, the bin
# link and the desktop entry: once from the real build, once from a stand-in build that holds all
# three programs under a prefix whose name needs quoting. Nothing of the real user's is touched:
# the desktop database and MIME tools are stand-ins that record how they were called.
# Usage: tests/packaging/install-bundle.sh path/to/build
set -euo pipefail

build=$(cd "${1:?usage: $0 path/to/build}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() { # name, then a command that must succeed
  local name=$1
  shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}
same() { [ "$1" = "$2" ] || { echo "     expected: $2"; echo "     got:      $1"; return 1; }; }

mkdir -p "$work/stubs"
for tool in xdg-mime update-desktop-database; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$tool" "$work" >"$work/stubs/$tool"
  chmod +x "$work/stubs/$tool"
done
export PATH="$work/stubs:$PATH" HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"

plist_version() {
  /usr/bin/python3 -I -c 'import plistlib, sys; print(plistlib.load(open(sys.argv[1], "rb"))["CFBundleShortVersionString"])' "$1"
}

# ---- the real build ----
install_bundle() { "$root/scripts/install-bundle" --build "$1" --prefix "$2" --bin "$work/bin" --applications "$work/applications" >/dev/null; }
install_bundle "$build" "$work/opt"
bundle=$work/opt/Ombrivale.app
check "the command-line program is in the bundle" test -x "$bundle/Contents/MacOS/ombrivale"
version=$("$bundle/Contents/MacOS/ombrivale" --version)
check "Info.plist announces the program's version" same "ombrivale $(plist_version "$bundle/Contents/Info.plist")" "$version"
check "the bin link leads into the bundle" same "$(readlink "$work/bin/ombrivale")" "$bundle/Contents/MacOS/ombrivale"
if [ -e "$bundle/Contents/MacOS/ombrivale-app" ]; then
  check "the desktop entry comes with the desktop application" test -f "$work/applications/ombrivale.desktop"
  check "the icon worker is beside the desktop application" test -x "$bundle/Contents/MacOS/ombrivale-icon-worker"
  check "the entry names its icon" grep -qx 'Icon=ombrivale' "$work/applications/ombrivale.desktop"
  check "the icon is in the user's icon theme" \
    cmp -s "$root/desktop/resources/ombrivale.svg" "$XDG_DATA_HOME/icons/hicolor/scalable/apps/ombrivale.svg"
else
  check "no desktop entry without the desktop application" test ! -e "$work/applications/ombrivale.desktop"
fi

install_bundle "$build" "$work/opt"
check "installing again replaces the bundle and leaves nothing beside it" same "$(ls -A "$work/opt")" "Ombrivale.app"

rm "$work/bin/ombrivale"
mkdir -p "$work/bin/ombrivale"
check "a folder at the link's path is not entered" bash -c "! '$root/scripts/install-bundle' --build '$build' --prefix '$work/opt' --bin '$work/bin' --applications '$work/applications' >/dev/null 2>&1"
check "the folder stays empty" same "$(ls -A "$work/bin/ombrivale")" ""
rmdir "$work/bin/ombrivale"

# ---- a build with all three programs, installed where quoting matters ----
fake=$work/fake-build
mkdir -p "$fake/programs"
for program in ombrivale-app ombrivale ombrivale-session; do
  printf '#!/bin/sh\necho %s\n' "$program" >"$fake/programs/$program"
  chmod +x "$fake/programs/$program"
done
sed 's/@PROJECT_VERSION@/9.9.9/' "$root/packaging/Info.plist.in" >"$fake/Info.plist"
cat >"$fake/cmake_install.cmake" <<CMAKE
file(INSTALL DESTINATION "\${CMAKE_INSTALL_PREFIX}/Ombrivale.app/Contents/MacOS" TYPE PROGRAM FILES
  "$fake/programs/ombrivale-app" "$fake/programs/ombrivale" "$fake/programs/ombrivale-session")
file(INSTALL DESTINATION "\${CMAKE_INSTALL_PREFIX}/Ombrivale.app/Contents" TYPE FILE FILES "$fake/Info.plist")
file(INSTALL DESTINATION "\${CMAKE_INSTALL_PREFIX}/Ombrivale.app/Contents/Resources" TYPE FILE
  FILES "$root/desktop/resources/ombrivale.svg")
CMAKE
odd='o p&t$x%"'
# Only this install's registrations count below (the real build may hold the desktop application).
rm -f "$work/calls"
install_bundle "$fake" "$work/$odd"
programs=$work/$odd/Ombrivale.app/Contents/MacOS
for program in ombrivale-app ombrivale ombrivale-session; do
  check "$program is in the bundle" test -x "$programs/$program"
done
entry=$work/applications/ombrivale.desktop
# In quotes with " and $ escaped, then \ escaped and % doubled for the entry's string format.
check "Exec quotes the program's path and takes the link" \
  same "$(grep '^Exec=' "$entry")" 'Exec="'"$work"'/o p&t\\$x%%\\"/Ombrivale.app/Contents/MacOS/ombrivale-app" %u'
check "the entry handles ombrivale:// links" same "$(grep '^MimeType=' "$entry")" "MimeType=x-scheme-handler/ombrivale;"
check "the entry is registered as the link handler" \
  same "$(cat "$work/calls")" "update-desktop-database $work/applications
xdg-mime default ombrivale.desktop x-scheme-handler/ombrivale"

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
