#!/bin/sh
# Builds the reader and starts it in this terminal: scripts/run.sh [/0]
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target linkpaper >/dev/null
exec build/release/shell/linkpaper "$@"
