#!/bin/sh
# Builds the reader alone and starts it in this terminal: scripts/run.sh [/0]
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake --preset reader >/dev/null
cmake --build --preset reader --target linkpaper >/dev/null
exec build/reader/shell/linkpaper "$@"
