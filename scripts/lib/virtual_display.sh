# Sourced by the scripts that run the game in a real window without a screen.
#
#   start_virtual_display WORK_DIR WxHxDEPTH
#
# Starts Xvfb on a free display number (Xvfb picks it and writes it to fd 3), sets
# xvfb_pid, exports DISPLAY and SDL_VIDEODRIVER, and returns non-zero (with Xvfb's log on
# standard error) when the display did not come up.
start_virtual_display() {
    local work=$1 screen=$2 number=""
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 150); do
        number=$(tr -dc 0-9 <"$work/display")
        [ -n "$number" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$number" ]; then
        cat "$work/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$number" SDL_VIDEODRIVER=x11
}

#   open_work_dir LABEL
#
# Makes a temporary folder $work and, when the script exits, stops the game ($game_pid, if
# set) and Xvfb ($xvfb_pid) and removes the folder; with SMOKE_KEEP=1 the folder is kept
# and its place said, prefixed by LABEL.
open_work_dir() {
    work=$(mktemp -d)
    work_label=$1
    xvfb_pid=""
    game_pid=""
    trap close_work_dir EXIT
}

close_work_dir() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    if [ "${SMOKE_KEEP:-0}" = 1 ]; then echo "$work_label: files kept in $work"; else rm -rf "$work"; fi
}
