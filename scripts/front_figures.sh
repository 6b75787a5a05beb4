#!/usr/bin/env bash
# The start's figures on a virtual display: from the start with no option to the first
# drawn frame of the loading screen and to the main menu ready for input, and the peak
# resident memory through the whole flow played by mouse (tests/smoke/front_flow.py:
# main menu, map, level 1, a chain, pause, back to the map), each on a first start.
#
#   scripts/front_figures.sh BUILD_DIR [RUNS] [RENDERER]
#
# RUNS defaults to 5, RENDERER to auto. Prints each run's line and the median of each figure.
# Needs: xvfb, xdotool, imagemagick, python3.
set -euo pipefail

build=${1:-}
[ -n "$build" ] || { echo "usage: $0 BUILD_DIR [RUNS] [RENDERER]" >&2; exit 2; }
runs=${2:-5}
renderer=${3:-auto}
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=lib/virtual_display.sh
. "$root/scripts/lib/virtual_display.sh"
game="$build/bin/bloomchain"
[ -x "$game" ] || { echo "$game is not built" >&2; exit 1; }

open_work_dir "front figures"
start_virtual_display "$work" 540x960x24 || { echo "Xvfb did not start" >&2; exit 1; }

for ((i = 1; i <= runs; i++)); do
    rm -rf "$work/run" && mkdir "$work/run"
    python3 "$root/tests/smoke/front_flow.py" "$game" "$work/run" --window 540x960 \
        --renderer "$renderer" | grep '^figures:' | tee -a "$work/figures"
done
python3 - "$work/figures" <<'PY'
import re, statistics, sys
rows = [re.findall(r"([0-9.]+) (?:ms|MB|s)", line) for line in open(sys.argv[1])]
cols = list(zip(*[[float(v) for v in r] for r in rows]))
names = ["first frame", "main menu ready", "peak rss", "flow"]
units = ["ms", "ms", "MB", "s"]
print("median of %d: " % len(rows) + ", ".join(
    "%s %.1f %s" % (n, statistics.median(c), u) for n, c, u in zip(names, cols, units)))
PY
