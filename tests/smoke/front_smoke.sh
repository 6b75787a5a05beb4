#!/usr/bin/env bash
# The whole game by mouse in a real window on a virtual display, from a first start:
#
#   tests/smoke/front_smoke.sh BUILD_DIR [SHOTS_DIR]
#
# loading screen -> main menu -> Play -> map -> level 1 -> start dialog -> Play -> a chain
# -> pause -> Continue -> pause -> Map -> failed-level panel -> Map -> the map again, each
# step waited for through the state the game keeps in its --state-file
# (tests/smoke/front_flow.py). Screenshots of every step go to SHOTS_DIR when given.
# Needs (Debian packages): xvfb, xdotool, imagemagick, python3.
set -euo pipefail

build=${1:-}
[ -n "$build" ] || { echo "usage: $0 BUILD_DIR [SHOTS_DIR]" >&2; exit 2; }
shots=${2:-}
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/lib/virtual_display.sh
. "$root/scripts/lib/virtual_display.sh"
game="$build/bin/bloomchain"
[ -x "$game" ] || { echo "front smoke: $game is not built" >&2; exit 1; }
for tool in Xvfb xdotool import python3; do
    command -v "$tool" >/dev/null || { echo "front smoke: $tool is missing" >&2; exit 1; }
done

open_work_dir "front smoke"
start_virtual_display "$work" 540x960x24 || { echo "front smoke: Xvfb did not start" >&2; exit 1; }

args=("$game" "$work")
[ -n "$shots" ] && args+=(--shots "$shots")
if ! python3 "$root/tests/smoke/front_flow.py" "${args[@]}" --window 540x960; then
    echo "front smoke: the game said:" >&2
    tail -20 "$work/game.log" >&2
    exit 1
fi
echo "front smoke: passed"
