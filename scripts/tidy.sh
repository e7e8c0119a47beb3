#!/bin/sh
# clang-tidy's bugprone checks (.clang-tidy) over the reader's own sources, with the compile
# database of a configured build: scripts/tidy.sh [BUILD_DIR]. Any finding fails.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/release}
run-clang-tidy -p "$build" -quiet -extra-arg=-Wno-sign-conversion "$(pwd)/(console|terminal|issue|help|saving|closing|reading|shell|door|web|tools|tests|bench)/" >"$build/tidy.log" 2>&1 || {
    sed "s/\x1b\[[0-9;]*m//g" "$build/tidy.log" | grep -E "(warning|error):" | sort -u >&2
    echo "clang-tidy found the above; the whole output is in $build/tidy.log" >&2
    exit 1
}
