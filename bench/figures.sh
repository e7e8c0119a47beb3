#!/bin/sh
# Prints the reader's performance figures for this machine, each with its target and the peer
# it is measured against, and says which fall short. Medians of paired runs; a few minutes.
#   bench/figures.sh
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
build=build/release
reader=$build/shell/linkpaper
measure=$build/bench/measure_run
work=$(mktemp -d /tmp/linkpaper-figures-XXXXXX)
trap 'rm -rf "$work"' EXIT
runs=11

# median FIELD COMMAND...: the median of one field of measure_run's line over $runs runs
median() {
    field=$1
    shift
    i=0
    while [ "$i" -lt "$runs" ]; do
        "$@" | tr ' ' '\n' | grep -A1 -x "$field" | tail -n 1
        i=$((i + 1))
    done | sort -g | sed -n "$(( (runs + 1) / 2 ))p"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? "meets" : "FALLS SHORT of" }'; }

$build/tests/tour_keys > "$work/tour.keys"
"$reader" /0 < "$work/tour.keys" > "$work/tour.out"

echo "== 1. Screen-stream interpreter against iconv(3) decoding the same bytes from code page 437 to UTF-8"
$build/bench/interpreter_figure | sed 's/^/   /'
echo "   (target: at most 1.0 x the time of iconv on both)"

echo "== 2. The reader in a pseudo terminal, typed the tour one key at a time"
$build/bench/terminal_figures "$reader" $build/bench/replay 7

echo "== 3. Stream-mode tour of every page and screen, against cat of its output"
tour_ms=$(median wall_ms "$measure" --stdin "$work/tour.keys" -- "$reader" /0)
tour_cat=$(median wall_ms "$measure" -- cat "$work/tour.out")
tour_ratio=$(ratio "$tour_ms" "$tour_cat")
echo "   linkpaper $tour_ms ms, cat $tour_cat ms: $tour_ratio x cat (target at most 2 x: $(verdict "$tour_ratio" 2))"

echo "== 4. Saving articles"
$build/bench/saving_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | grep median

echo "== 5. Executable size"
$build/tools/linkpaper-screen --raw --export "$work/screens"
strip -o "$work/linkpaper.stripped" "$reader"
content=$(cat "$work"/screens/* | wc -c)
total=$(wc -c < "$work/linkpaper.stripped")
echo "   stripped: $total bytes; the issue's screens' own bytes: $content ($(awk -v a="$content" -v b="$total" 'BEGIN { printf "%.0f", 100 * a / b }') %)"
