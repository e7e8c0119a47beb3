#!/bin/sh
# Builds everything and runs every test: the optimised build, the sanitizer build, clang-tidy's
# bugprone checks over the sources, then each fuzz target for a few seconds from its seed corpus.
# Every build fails at any compiler warning.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
for preset in release sanitize; do
    # Every test tool required: no test may be left out here.
    cmake --preset "$preset" -DLINKPAPER_REQUIRE_TEST_TOOLS=ON -DLINKPAPER_WERROR=ON
    cmake --build --preset "$preset"
    ctest --preset "$preset" -j "$(nproc)"
done
scripts/tidy.sh build/release
cmake --preset fuzz -DLINKPAPER_WERROR=ON
cmake --build --preset fuzz
tests/fuzz/run_fuzzers.sh build/fuzz 7
