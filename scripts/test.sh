#!/bin/sh
# Builds everything and runs every test: the optimised build, then the sanitizer build.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
for preset in release sanitize; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset" -j "$(nproc)"
done
