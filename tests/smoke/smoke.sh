#!/usr/bin/env bash
# Windowed smoke test: the real game in a real window on a virtual display.
#
#   tests/smoke/smoke.sh BUILD_DIR
#
# Starts build/bin/bloomchain on level 1 with a known grid of pieces under Xvfb, checks
# that the board is drawn (a screenshot with many colours), draws a chain of three with
# the mouse through xdotool, quits the game with SIGTERM and checks in the state the game
# wrote on its way out that the chain spent a move.
#
# Needs (Debian packages): xvfb, xdotool, imagemagick (import, convert), python3.
set -euo pipefail

fail() {
    echo "smoke: FAIL: $*" >&2
    exit 1
}

build=${1:-}
[ -n "$build" ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/lib/virtual_display.sh
. "$root/scripts/lib/virtual_display.sh"
game="$build/bin/bloomchain"
[ -x "$game" ] || fail "$game is not built"
for tool in Xvfb xdotool import convert python3; do
    command -v "$tool" >/dev/null || fail "$tool is missing (apt-get install xvfb xdotool imagemagick python3)"
done

open_work_dir "smoke"

# With no display at all the game says so and exits 1 instead of running on unseen.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$game" --store "$work/none.db" \
    >"$work/nodisplay.log" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "with no display the game exited with $status, not 1"
grep -q "needs a display" "$work/nodisplay.log" || fail "with no display: $(cat "$work/nodisplay.log")"
echo "smoke: with no display: $(head -1 "$work/nodisplay.log")"

# A display of our own.
start_virtual_display "$work" 720x1100x24 || fail "Xvfb did not start"
echo "smoke: virtual display $DISPLAY"

# Level 1's board with one chain of colour 0 along the top row, (0,0) (1,0) (2,0). The
# rest is a pattern in which no two touching cells share a colour, so that chain is the
# only one and nothing else on the board can move.
size=$(awk '$1 == "SIZE" { print $2 }' "$root/assets/levels/1.txt")
cols=${size%/*}
rows=${size#*/}
pieces="$work/pieces.txt"
for ((r = 0; r < rows; r++)); do
    line=""
    for ((c = 0; c < cols; c++)); do
        colour=$(((c % 2) + 2 * (r % 2)))
        [ "$r" -eq 0 ] && [ "$c" -le 2 ] && colour=0
        line+="$colour "
    done
    echo "$line" >>"$pieces"
done

store="$work/profile.db"
start_game() {  # start_game DUMP_PATH [extra options...]
    local dump=$1
    shift
    "$game" --level 1 --seed 1 --store "$store" --pieces "$pieces" \
        --dump-state-on-exit "$dump" "$@" >>"$work/game.log" 2>&1 &
    game_pid=$!
}

# A short first run tells where the cells are on screen and what the limit is.
start_game "$work/first.json" --bench-frames 5
wait "$game_pid" || fail "the first run failed: $(tail -5 "$work/game.log")"
game_pid=""
[ -s "$work/first.json" ] || fail "the first run wrote no state"

read -r limit_before x0 y0 x1 y1 x2 y2 < <(python3 - "$work/first.json" <<'EOF'
import json, sys
s = json.load(open(sys.argv[1]))
if s.get("state") != "Playing":
    sys.exit("state is %r, not Playing" % s.get("state"))
cells = s["cells"]
pts = [cells[0][c]["screen"] for c in range(3)]
for c in range(3):
    item = cells[0][c]["item"]
    if not item or item["color"] != 0:
        sys.exit("cell %d,0 holds %r, not a piece of colour 0" % (c, item))
print(s["Limit"], *(round(v) for p in pts for v in p))
EOF
) || fail "the first state dump is not what the pieces file asked for"
echo "smoke: limit $limit_before; chain at ($x0,$y0) ($x1,$y1) ($x2,$y2)"

# The real run.
start_game "$work/state.json"
wid=""
for _ in $(seq 1 100); do
    wid=$(xdotool search --name '^Bloomchain$' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game quit early: $(tail -5 "$work/game.log")"
    sleep 0.1
done
[ -n "$wid" ] || fail "no game window appeared"
sleep 1.5  # a few frames on screen

import -window root "$work/screen.png"
colours=$(convert "$work/screen.png" -format %k info:)
echo "smoke: screenshot has $colours colours"
[ "$colours" -ge 64 ] || fail "the screen looks blank ($colours colours)"

xdotool mousemove --window "$wid" "$x0" "$y0"
sleep 0.2
xdotool mousedown 1
sleep 0.2
xdotool mousemove --window "$wid" "$x1" "$y1"
sleep 0.2
xdotool mousemove --window "$wid" "$x2" "$y2"
sleep 0.2
xdotool mouseup 1
sleep 1.5  # the chain resolves

kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game exited with $status after SIGTERM: $(tail -5 "$work/game.log")"
[ -s "$work/state.json" ] || fail "no state written on exit"

python3 - "$work/state.json" "$limit_before" <<'EOF' || fail "the chain did not spend a move"
import json, sys
s = json.load(open(sys.argv[1]))
before = int(sys.argv[2])
print("smoke: limit after the chain: %s (state %s, score %s)" % (s["Limit"], s["state"], s.get("Score")))
sys.exit(0 if s["Limit"] == before - 1 else 1)
EOF
[ -s "$store" ] || fail "the profile was not written"

# The game is built while SDL starts; a start that then finds no display leaves the
# profile as it was (entering the level would have spent a life).
cp "$store" "$work/profile.before"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$game" --level 1 \
    --store "$store" >"$work/nodisplay2.log" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "with no display the game exited with $status, not 1"
python3 - "$work/profile.before" "$store" <<'EOF' || fail "a start with no display changed the profile"
import sqlite3, sys
before, after = (dict(((k, t), v) for k, t, v in sqlite3.connect(f).execute("SELECT * FROM entries"))
                 for f in sys.argv[1:3])
changed = sorted(k for k in before.keys() | after.keys() if before.get(k) != after.get(k))
sys.exit("changed: %s" % changed if changed else 0)
EOF
echo "smoke: a start with no display left the profile as it was"
echo "smoke: passed"
