#!/usr/bin/env bash
# Saves a picture of the windows in each of their states, light and dark, into a folder, drawn
# once by each of Qt Quick's renderers: OUTPUT/software (offscreen, no display needed) and
# OUTPUT/opengl (Mesa on an X server of its own):
#   desktop/tests/screens.sh [BUILD_FOLDER] [OUTPUT_FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
out=${2:-$build/desktop/screens}
QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software "$build/desktop/tests/desktop_screens" "$out/software"
QSG_RHI_BACKEND=opengl "$here/on-xvfb.sh" "$build/desktop/tests/desktop_screens" "$out/opengl"
