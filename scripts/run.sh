#!/bin/sh
# Builds the reader and its screen companion (no tests) and starts the reader in this terminal:
# scripts/run.sh [/0]
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake --preset reader >/dev/null
cmake --build --preset reader >/dev/null
exec build/reader/shell/linkpaper "$@"
