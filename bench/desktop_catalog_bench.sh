#!/usr/bin/env bash
# The desktop window over 50,000 accesses, under Xvfb: launch to first frame, search keystroke to
# frame, resident memory. Usage: bench/desktop_catalog_bench.sh [BUILD_FOLDER]
# Xvfb has no graphics card, so Qt Quick draws with its software renderer unless QT_QUICK_BACKEND
# says otherwise (QT_QUICK_BACKEND= with an empty value: OpenGL through Mesa's software rasteriser).
set -euo pipefail
export QT_QUICK_BACKEND=${QT_QUICK_BACKEND-software}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/desktop_catalog_bench" -platform xcb
