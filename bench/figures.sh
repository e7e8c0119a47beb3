#!/bin/sh
# Prints the reader's performance figures for this machine, each the median of several runs,
# with ratios against what a user would run instead (cat of the same bytes).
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

$build/tools/linkpaper-screen --export "$work/screens"
page_one=$(ls "$work"/screens/*_page_one.ans)
$build/tests/tour_keys > "$work/tour.keys"
printf 'i' > "$work/i.key"
"$reader" /0 < "$work/tour.keys" > "$work/tour.out"

echo "== 1. Screen-stream interpreter over all 265 screens"
$build/bench/console_bench --benchmark_filter=BM_InterpretIssue --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep median

echo "== 2. Page turns in a terminal (every page of the issue; CPU from key to frame; bytes against iconv's UTF-8)"
$build/bench/console_bench --benchmark_filter=BM_PageTurns --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep median
echo "   (target: median under 50 us, bytes at most 1.2 x the page as UTF-8)"

echo "== 3. Start in quiet mode to Page One, then I"
pty_reader=$(median ready_ms "$measure" --pty i -- "$reader" /0)
pty_cat=$(median wall_ms "$measure" --pty "" -- cat "$page_one")
stream_reader=$(median wall_ms "$measure" --stdin "$work/i.key" -- "$reader" /0)
stream_cat=$(median wall_ms "$measure" -- cat "$page_one")
echo "   terminal: linkpaper $pty_reader ms, cat $pty_cat ms: $(ratio "$pty_reader" "$pty_cat") x cat"
echo "   stream:   linkpaper $stream_reader ms, cat $stream_cat ms: $(ratio "$stream_reader" "$stream_cat") x cat"
echo "   (terminal: until Page One is drawn on the pseudo terminal, against cat to the same terminal; target: under 3 x cat)"

echo "== 4. Stream-mode tour of every page and screen"
tour_ms=$(median wall_ms "$measure" --stdin "$work/tour.keys" -- "$reader" /0)
tour_rss=$(median max_rss_kib "$measure" --stdin "$work/tour.keys" -- "$reader" /0)
tour_cat=$(median wall_ms "$measure" -- cat "$work/tour.out")
cat_rss=$(median max_rss_kib "$measure" -- cat "$work/tour.out")
echo "   linkpaper $tour_ms ms, peak $tour_rss KiB; cat $tour_cat ms, peak $cat_rss KiB: $(ratio "$tour_ms" "$tour_cat") x cat"
echo "   (target: peak resident memory under 4096 KiB)"

echo "== 5. Saving articles"
$build/bench/saving_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | grep median

echo "== 6. Executable size"
strip -o "$work/linkpaper.stripped" "$reader"
content=$(cat "$work"/screens/*.ans | wc -c)
total=$(wc -c < "$work/linkpaper.stripped")
echo "   stripped: $total bytes; the issue's 265 screens: $content bytes ($(awk -v a="$content" -v b="$total" 'BEGIN { printf "%.0f", 100 * a / b }') %)"
