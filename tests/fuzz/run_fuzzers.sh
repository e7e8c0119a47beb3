#!/bin/sh
# Runs each fuzz target for a bounded time from its committed seed corpus:
#   tests/fuzz/run_fuzzers.sh BUILD_DIR [SECONDS_EACH]
# A crash, or an input that runs longer than 10 seconds, fails the run and leaves its input in
# the work folder printed; keep it in the corpus.
set -eu
build=$(cd "$1" && pwd)
seconds=${2:-7}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/linkpaper-fuzz-XXXXXX)
status=0
for target in fuzz_screen_stream fuzz_terminal_keys fuzz_plain_text_writer fuzz_program fuzz_stream_device \
    fuzz_terminal_frame fuzz_door_line; do
    mkdir -p "$work/$target/corpus"
    cd "$work/$target"
    if "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -rss_limit_mb=1024 \
        -artifact_prefix="$work/$target/" "$work/$target/corpus" "$here/corpus/$target" >log 2>&1; then
        echo "$target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' log | grep -o '[0-9]*$') runs," \
             "$(grep -o 'cov: [0-9]*' log | tail -n 1) edges covered"
    else
        echo "$target: FAILED, see $work/$target/log" >&2
        tail -n 30 log >&2
        status=1
    fi
done
[ "$status" -eq 0 ] && rm -rf "$work"
exit "$status"
