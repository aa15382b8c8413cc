#!/bin/sh
# A 6 x 6 sheet of 24-megapixel JPEGs printed to PDF by the browser's print job (decoded at cell
# size on workers, with one and with two threads), against decoding every photo whole and letting
# the printer scale it; then the slide show's steps over the same photos. The photos are made
# once and kept in $QV_BENCH_PHOTOS.
# Usage: bench/browser_print.sh [BUILD_DIR]
set -e
BUILD=${1:-$(dirname "$0")/../build}
BENCH=$BUILD/bench/browser_print_bench
PHOTOS=${QV_BENCH_PHOTOS:-${TMPDIR:-/tmp}/qv-bench-photos}
"$BENCH" make "$PHOTOS" 36 >/dev/null
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
echo "== print job, 2 threads"
"$BENCH" job "$PHOTOS" "$OUT/job2.pdf" 2
echo "== print job, 1 thread"
"$BENCH" job "$PHOTOS" "$OUT/job1.pdf" 1
echo "== whole photos scaled by the printer"
"$BENCH" whole "$PHOTOS" "$OUT/whole.pdf"
echo "== slide show over the same photos"
"$BUILD/bench/browser_slideshow_bench" "$PHOTOS" 10
