#!/bin/sh
# Prints the reader's performance figures for this machine, each with its target and the peer
# it is measured against, and says which fall short. Medians of paired runs; a few minutes.
# Exits 1 when a figure falls short of its target; a figure it cannot take is named at the end
# with what it lacks.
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
runs=21

verdict() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? "meets" : "FALLS SHORT of" }'; }

# Everything is shown as it comes and kept for the summary; "complete" tells that no step failed.
{
$build/tests/tour_keys > "$work/tour.keys"
"$reader" /0 < "$work/tour.keys" > "$work/tour.out"

echo "== 1. Screen-stream interpreter against iconv(3) decoding the same bytes from code page 437 to UTF-8"
$build/bench/interpreter_figure | sed 's/^/   /'

echo "== 2. The reader in a pseudo terminal, typed the tour one key at a time"
$build/bench/terminal_figures "$reader" $build/bench/replay 7

echo "== 3. Stream-mode tour of every page and screen, against cat of its output"
# Paired runs: each of the reader's tours beside one cat, the median of each and of the ratios.
field() { "$@" | tr ' ' '\n' | grep -A1 -x wall_ms | tail -n 1; }
i=0
while [ "$i" -lt "$runs" ]; do
    echo "$(field "$measure" --stdin "$work/tour.keys" -- "$reader" /0) $(field "$measure" -- cat "$work/tour.out")"
    i=$((i + 1))
done > "$work/tour.pairs"
middle() { sort -g | sed -n "$(( (runs + 1) / 2 ))p"; }
tour_ms=$(cut -d' ' -f1 "$work/tour.pairs" | middle)
tour_cat=$(cut -d' ' -f2 "$work/tour.pairs" | middle)
tour_ratio=$(awk '{ printf "%.2f\n", $1 / $2 }' "$work/tour.pairs" | middle)
echo "   linkpaper $tour_ms ms, cat $tour_cat ms: $tour_ratio x cat (target at most 2 x: $(verdict "$tour_ratio" 2))"

echo "== 4. Saving articles"
$build/bench/saving_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | grep median

echo "== 5. Executable size"
$build/tools/linkpaper-screen --raw --export "$work/screens"
strip -o "$work/linkpaper.stripped" "$reader"
content=$(cat "$work"/screens/* | wc -c)
total=$(wc -c < "$work/linkpaper.stripped")
echo "   stripped: $total bytes; the issue's screens' own bytes: $content ($(awk -v a="$content" -v b="$total" 'BEGIN { printf "%.0f", 100 * a / b }') %)"
echo "== 6. The web edition in headless Chromium"
page=$build/tests/web/edition/linkpaper.html
if [ -e "$page" ]; then
    node bench/web_figures.mjs "$page"
else
    echo "   web edition: not counted (no $page: the browser tests' tools are missing)"
fi
touch "$work/complete"
} 2>&1 | tee "$work/figures.txt"
[ -e "$work/complete" ] || exit 1
if grep -q "not counted" "$work/figures.txt"; then
    echo "== Not taken"
    grep "not counted" "$work/figures.txt"
fi
short=$(grep -c "FALLS SHORT" "$work/figures.txt" || true)
if [ "$short" -gt 0 ]; then
    echo "== $short figure(s) fall short of their targets"
    exit 1
fi
