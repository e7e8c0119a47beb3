#!/bin/sh
# Builds everything and runs every test: the optimised build, the sanitizer build, clang-tidy's
# bugprone checks over the sources, then each fuzz target for a few seconds from its seed corpus.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
for preset in release sanitize; do
    # Every test tool required: no test may be left out here.
    cmake --preset "$preset" -DLINKPAPER_REQUIRE_TEST_TOOLS=ON
    cmake --build --preset "$preset"
    ctest --preset "$preset" -j "$(nproc)"
done
scripts/tidy.sh build/release
cmake --preset fuzz
cmake --build --preset fuzz
tests/fuzz/run_fuzzers.sh build/fuzz 7
