#!/usr/bin/env bash
# Saves a picture of the main window in each of its states, light and dark, into a folder:
#   desktop/tests/screens.sh [BUILD_FOLDER] [OUTPUT_FOLDER]
# It draws offscreen with Qt's software renderer, so no display is needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
out=${2:-$build/desktop/screens}
QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software "$build/desktop/tests/desktop_screens" "$out"
