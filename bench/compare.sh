#!/usr/bin/env bash
# Times qvtool against peer tools on the same files in one run and prints the ratios.
# Rows live in bench/compare.d/*.sh; each calls `row NAME QVTOOL-COMMAND PEER-COMMAND`.
# Not part of ./test.sh: run it by hand after a Release build (./run.sh or ./test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ensure-deps.sh
qv_ensure_packages imagemagick libvips-tools netpbm libtiff-tools gifsicle libjpeg-turbo-progs hyperfine \
  webp libheif-examples

QVTOOL=${QVTOOL:-$PWD/build/qvtool}
[ -x "$QVTOOL" ] || { echo "build qvtool first (./test.sh)" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QVTOOL WORK
RUNS=${RUNS:-5}

# A 6000 x 4000 24-bit photograph-like input, made once per run.
convert -size 6000x4000 plasma:fractal -seed 7 -depth 8 "$WORK/big.ppm"
convert "$WORK/big.ppm" -type TrueColor "BMP3:$WORK/big24.bmp"

printf '%-34s %10s %10s %8s\n' "row" "qvtool s" "peer s" "ratio"
row() {
  local name=$1 ours=$2 peer=$3
  local t1 t2
  t1=$(hyperfine -N --runs "$RUNS" --warmup 1 --export-json "$WORK/a.json" "$ours" >/dev/null 2>&1 &&
       python3 -c "import json;print(json.load(open('$WORK/a.json'))['results'][0]['median'])")
  t2=$(hyperfine -N --runs "$RUNS" --warmup 1 --export-json "$WORK/b.json" "$peer" >/dev/null 2>&1 &&
       python3 -c "import json;print(json.load(open('$WORK/b.json'))['results'][0]['median'])")
  python3 -c "print('%-34s %10.3f %10.3f %8.2f' % ('$name', $t1, $t2, $t1/$t2))"
}

# Like row, but compares processor time (user + system) of the two commands, run in turn so
# that a busy machine weighs on both alike; prints the medians.
cpu_row() {
  local name=$1 ours=$2 peer=$3
  python3 - "$name" "$ours" "$peer" "$RUNS" <<'PY'
import os, shlex, statistics, subprocess, sys
name, ours, peer, runs = sys.argv[1], shlex.split(sys.argv[2]), shlex.split(sys.argv[3]), int(sys.argv[4])
def cpu(cmd):
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    if status != 0:
        sys.exit("%s failed" % cmd[0])
    return usage.ru_utime + usage.ru_stime
cpu(ours), cpu(peer)  # warm-up
a, b = [], []
for _ in range(runs):
    a.append(cpu(ours))
    b.append(cpu(peer))
t1, t2 = statistics.median(a), statistics.median(b)
print('%-34s %10.3f %10.3f %8.2f  (cpu)' % (name, t1, t2, t1 / t2))
PY
}

for f in bench/compare.d/*.sh; do
  source "$f"
done
