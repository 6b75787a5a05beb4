#!/usr/bin/env bash
# The windowed game's figures on a virtual display: processor time of the whole process
# per frame (the GL driver's threads included), peak resident memory and the start to the
# first drawn frame, for each renderer, in four runs:
#   playing  level 1 (--level, so the frames are the level's), chains played by the benchmark
#   idle     level 2 left alone (pieces breathing; after a while the hint's wiggle)
#   lesson   level 1 left alone: its lesson's hand runs along a chain until the first press
#   start    no option, as a player starts: the loading screen, then the main menu; its
#            first frame is the loading screen's
#
#   scripts/window_figures.sh BUILD_DIR [FRAMES] [RENDERER...]
#
# FRAMES defaults to 600; RENDERER to "software gpu". Prints one line per run:
#   RENDERER MODE: F frames (D drawn, C chains, M moves), process cpu X ms/frame,
#   peak rss M MB, first frame T
# "playing" that made no move did not play: the line says so and the script fails.
set -euo pipefail

build=${1:-}
[ -n "$build" ] || { echo "usage: $0 BUILD_DIR [FRAMES] [RENDERER...]" >&2; exit 2; }
frames=${2:-600}
shift $(( $# >= 2 ? 2 : 1 ))
renderers=("$@")
[ ${#renderers[@]} -gt 0 ] || renderers=(software gpu)
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=lib/virtual_display.sh
. "$root/scripts/lib/virtual_display.sh"
game="$build/bin/bloomchain"
[ -x "$game" ] || { echo "$game is not built" >&2; exit 1; }

open_work_dir "window figures"
start_virtual_display "$work" 540x960x24 || { echo "Xvfb did not start" >&2; exit 1; }

for renderer in "${renderers[@]}"; do
    for mode in playing idle lesson start; do
        case $mode in
            playing) extra=(--level 1) ;;
            idle) extra=(--level 2 --bench-idle) ;;
            lesson) extra=(--level 1 --bench-idle) ;;
            start) extra=(--bench-idle) ;;
        esac
        rm -f "$work/profile.db"*
        /usr/bin/time -f "%U %S %M" -o "$work/time" "$game" --store "$work/profile.db" \
            --seed 7 --window 540x960 --renderer "$renderer" --bench-frames "$frames" \
            "${extra[@]}" >"$work/out" 2>&1 || { cat "$work/out" >&2; exit 1; }
        read -r user sys rss <"$work/time"
        drawn=$(sed -n 's/^bench: \([0-9]*\) frames drawn.*/\1/p' "$work/out")
        first=$(sed -n 's/^bench: first frame drawn \([0-9.]* ms\).*/\1/p' "$work/out")
        name=$(sed -n 's/^bench: renderer \([^,]*\),.*/\1/p' "$work/out")
        chains=$(sed -n 's/^bench: [0-9]* frames, \([0-9]*\) chains played.*/\1/p' "$work/out")
        moves=$(sed -n 's/^bench: [0-9]* frames, .* \([0-9]*\) moves made.*/\1/p' "$work/out")
        awk -v r="$renderer ($name)" -v m="$mode" -v f="$frames" -v d="${drawn:-?}" \
            -v c="${chains:-?}" -v n="${moves:-?}" \
            -v u="$user" -v s="$sys" -v k="$rss" -v t="$first" 'BEGIN {
            printf "%s %s: %d frames (%s drawn, %s chains, %s moves), process cpu %.2f ms/frame, peak rss %.1f MB, first frame %s\n",
                r, m, f, d, c, n, (u + s) * 1000 / f, k / 1024, t }'
        if [ "$mode" = playing ] && [ "${moves:-}" = 0 ]; then
            echo "$renderer playing: no move was made, so the figures are not those of play" >&2
            failed=1
        fi
    done
done
exit "${failed:-0}"
