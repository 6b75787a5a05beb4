#!/usr/bin/env bash
# Screenshots of the game for the docs: runs build/bin/bloomchain under Xvfb on a level
# that holds every kind of cell (holes, one- and two-layer blocks, cages, one- and
# two-layer solid blocks, a permanent blocker, spreading blocks), on level 1 (its chain
# lesson), on level 16 (its picture card), with the pause, level-failed and level-complete
# popups, on a tall (9:19.5) and a 3:4 screen, and the level map with its life shop, chest
# panel, prize wheel, settings, friends, no-network and promotion panels and a level's
# start dialog, and writes docs/screenshots/*.png.
#
#   scripts/screenshots.sh [BUILD_DIR]      (default: build)
#
# Needs (Debian packages): xvfb, xdotool, imagemagick, python3.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=lib/virtual_display.sh
. "$root/scripts/lib/virtual_display.sh"
build=${1:-$root/build}
game="$build/bin/bloomchain"
out="$root/docs/screenshots"
[ -x "$game" ] || { echo "screenshots: $game is not built" >&2; exit 1; }
mkdir -p "$out"

open_work_dir "screenshots"

start_virtual_display "$work" 1100x2400x24 || { echo "screenshots: Xvfb did not start" >&2; exit 1; }

cat >"$work/showcase.txt" <<'EOF'
MODE 3
SIZE 7/9
LIMIT 0/30
COLOR LIMIT 5
STARS 2000/3500/5000
CAGE 2
10 10 10 00 10 10 10
10 20 10 00 10 60 10
10 13 10 10 10 14 10
20 20 60 60 60 20 20
10 17 10 15 10 17 10
10 10 18 10 18 10 10
00 10 10 10 10 10 00
10 23 10 10 10 63 10
10 10 10 10 10 10 10
EOF

run() {  # run NAME [options...]: starts the game on a fresh profile, waits for its window
    local name=$1
    shift
    "$game" --seed 3 --store "$work/$name.db" "$@" >>"$work/game.log" 2>&1 &
    game_pid=$!
    wid=""
    for _ in $(seq 1 100); do
        wid=$(xdotool search --name '^Bloomchain$' 2>/dev/null | head -1 || true)
        [ -n "$wid" ] && break
        sleep 0.1
    done
    [ -n "$wid" ] || { echo "screenshots: no window: $(tail -3 "$work/game.log")" >&2; exit 1; }
}
stop() {
    kill -TERM "$game_pid"
    wait "$game_pid" || true
    game_pid=""
}
shot() {  # shot NAME [SCALE]: the window, kept small (256 colours, scaled to SCALE %)
    import -window "$wid" "$work/raw.png"
    convert "$work/raw.png" -resize "${2:-100}%" -colors 256 "PNG8:$out/$1.png"
    echo "screenshots: docs/screenshots/$1.png"
}

# Where a chain is: a first short run of the same level with the same seed deals the same
# board; its state tells the cells' colours and where they are on screen.
"$game" --seed 3 --store "$work/probe.db" --level-file "$work/showcase.txt" \
    --bench-frames 5 --dump-state-on-exit "$work/probe.json" >>"$work/game.log" 2>&1
read -r -a chain < <(python3 - "$work/probe.json" <<'EOF'
import json, sys
s = json.load(open(sys.argv[1]))
cells = s["cells"]
rows, cols = len(cells), len(cells[0])
def colour(c, r):
    if 0 <= r < rows and 0 <= c < cols:
        item = cells[r][c]["item"]
        if item and item["kind"] == "NONE" and cells[r][c]["type"] not in ("WIREBLOCK",):
            return item["color"]
    return None
best = []
def walk(path):
    global best
    if len(path) > len(best):
        best = list(path)
    if len(best) >= 5:
        return
    c, r = path[-1]
    for dc in (-1, 0, 1):
        for dr in (-1, 0, 1):
            n = (c + dc, r + dr)
            if n not in path and colour(*n) is not None and colour(*n) == colour(*path[0]):
                walk(path + [n])
for r in range(rows):
    for c in range(cols):
        if colour(c, r) is not None:
            walk([(c, r)])
print(" ".join("%d,%d" % tuple(round(v) for v in cells[r][c]["screen"]) for c, r in best))
EOF
)
[ "${#chain[@]}" -ge 3 ] || { echo "screenshots: no chain on the board" >&2; exit 1; }

run level --level-file "$work/showcase.txt"
sleep 1.5
shot level
first=${chain[0]}
xdotool mousemove --window "$wid" "${first%,*}" "${first#*,}" mousedown 1
for point in "${chain[@]:1}"; do
    sleep 0.15
    xdotool mousemove --window "$wid" "${point%,*}" "${point#*,}"
done
sleep 0.3
shot chain
xdotool mouseup 1
sleep 0.25
shot resolving
stop

# No option: the loading screen, then the main menu, its quit dialog and the settings.
run front --state-file "$work/front.json"
sleep 0.4
shot loading 50
sleep 2.5
shot main_menu 50
xdotool key --window "$wid" Escape
sleep 0.8
shot quit_dialog 50
xdotool key --window "$wid" Escape
sleep 0.5
read -r gx gy < <(python3 - "$work/front.json" <<'EOF'
import json, sys
s = json.load(open(sys.argv[1]))
print(*[round(v) for b in s["buttons"] if b["path"].endswith("MainMenu/SettingsButton")
        for v in b["screen"]])
EOF
)
xdotool mousemove --window "$wid" "$gx" "$gy" click 1
sleep 1
shot settings 50
stop

run level1 --level 1
sleep 2
shot level1
# The chain lesson: once the hint finder has found a chain the board dims and the hand runs
# along it.
sleep 1.6
shot tutorial_level1
xdotool key --window "$wid" Escape
sleep 1
shot popup_pause
stop

# The picture card of a board element: level 16 opens the boulders' page on its first visit.
run card --level 16
sleep 2.5
shot popup_tutorial
stop

# The row of boost buttons under the board; the extra-moves button with an empty stock
# opens the boost shop.
run boosts --level 2
sleep 2
shot boosts_row
xdotool mousemove --window "$wid" 137 912 click 1
sleep 1.5
shot popup_boost_shop
stop

# The win key plays the end-of-level bonus, then the level-complete popup opens.
run complete --level 1 --dev
sleep 2
xdotool key --window "$wid" w
sleep 25
shot popup_complete
stop

# A level of three seconds: time runs out and the failure popup offers to keep playing.
sed 's#^LIMIT .*#LIMIT 1/3#' "$work/showcase.txt" >"$work/short.txt"
run failed --level-file "$work/short.txt"
sleep 7
shot popup_failed
stop

run tall --level 13 --window 1080x2340
sleep 2
shot tall 50
stop

run wide --level 8 --window 768x1024
sleep 6
shot wide 70
stop

# The level map and its panels, on a profile that has played a few levels: stars on the
# first four levels, two lives left, a few gems.
cat >"$work/played.scn" <<'SCN'
store Lauched int 1
store Lifes int 2
store Gems int 12
store Tickets int 3
store Sound int 1
store Music int 1
store Level.001.StarsCount int 3
store Level.002.StarsCount int 2
store Level.003.StarsCount int 3
store Level.004.StarsCount int 1
store Level.005.StarsCount int 3
store Level.006.StarsCount int 3
SCN
map_run() {  # map_run NAME [options...]: the map on a copy of the played profile
    local name=$1
    shift
    "$build/bin/bloomchain-cli" run --store "$work/$name.db" "$work/played.scn" >/dev/null
    run "$name" --map "$@"
    sleep 2
}
tap() {  # tap X Y: a click at window point X,Y
    xdotool mousemove --window "$wid" "$1" "$2" click 1
    sleep 1
}
map_run map
shot map
stop
map_run shop
tap 155 45
shot panel_life_shop
stop
map_run chests
tap 60 570
shot panel_chests
stop
map_run wheel
tap 60 690
tap 170 662
sleep 4
shot panel_prize_wheel
stop
# The buttons on the map's right edge: settings, friends (the no-network panel when
# offline) and the promotion card; the marker's level opens its start dialog.
map_run settings
tap 487 132
shot popup_settings
stop
map_run offline
tap 487 247
shot popup_no_network
stop
map_run friends --online
tap 487 247
shot popup_invite
stop
map_run promotion
tap 487 362
shot popup_cross_promotion
stop
map_run start
tap 268 478
sleep 0.5
shot popup_menu_play
stop

run desktop --level 8 --window 1280x720
sleep 3
shot desktop 50
stop
