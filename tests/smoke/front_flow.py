#!/usr/bin/env python3
"""Plays the game from its start to the map and back by mouse, as a player would.

    front_flow.py GAME WORK_DIR [--shots DIR] [GAME OPTIONS...]

Starts GAME with no level option (so it opens on the loading screen) and --state-file,
then, waiting each time for the state the game reports rather than for a fixed time:
loading screen -> main menu -> Play -> map -> level 1 -> start dialog -> Play -> a chain
-> pause -> Continue -> pause -> Map -> failed-level panel -> Map -> back on the map.
It clicks through xdotool in the real window and, with --shots, takes a screenshot at
each step. It quits the game with SIGTERM and prints one line of figures:
    figures: first frame F ms, main menu ready M ms, peak rss R MB, flow S s
Exits non-zero with the step that failed. Needs DISPLAY, xdotool and ImageMagick.
"""
import json
import os
import signal
import subprocess
import sys
import time

STEP_LIMIT = 20.0  # seconds any one step may take


class Failed(Exception):
    pass


class Game:
    def __init__(self, game, work, shots, extra):
        self.work = work
        self.shots = shots
        self.state_path = os.path.join(work, "live.json")
        self.exit_path = os.path.join(work, "exit.json")
        self.log = open(os.path.join(work, "game.log"), "w")
        args = [game, "--store", os.path.join(work, "profile.db"), "--seed", "1",
                "--state-file", self.state_path, "--dump-state-on-exit", self.exit_path] + extra
        self.started = time.monotonic()
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT)
        self.wid = None
        self.shot = 0

    def state(self):
        try:
            with open(self.state_path) as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def wait(self, what, test):
        deadline = time.monotonic() + STEP_LIMIT
        last = None
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise Failed("%s: the game quit (status %s)" % (what, self.proc.returncode))
            s = self.state()
            if s is not None:
                last = s
                if test(s):
                    return s
            time.sleep(0.03)
        brief = {k: last.get(k) for k in ("state", "popups", "loading", "Limit")} if last else None
        raise Failed("%s: not reached in %.0f s (last state %s)" % (what, STEP_LIMIT, brief))

    def window(self):
        deadline = time.monotonic() + STEP_LIMIT
        while time.monotonic() < deadline and not self.wid:
            out = subprocess.run(["xdotool", "search", "--name", "^Bloomchain$"],
                                 capture_output=True, text=True).stdout.split()
            self.wid = out[0] if out else None
            if not self.wid:
                time.sleep(0.05)
        if not self.wid:
            raise Failed("no game window appeared")

    def xdo(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], check=True)

    def move(self, p):
        self.xdo("mousemove", "--window", self.wid, round(p[0]), round(p[1]))

    def click(self, p):
        self.move(p)
        time.sleep(0.05)
        self.xdo("click", 1)

    def button(self, s, path):
        for b in s.get("buttons", []):
            if b["path"] == path:
                return b["screen"]
        return None

    def click_button(self, what, path):
        s = self.wait(what, lambda s: self.button(s, path) is not None)
        self.click(self.button(s, path))
        return s

    def screenshot(self, name):
        if not self.shots:
            return
        self.shot += 1
        path = os.path.join(self.shots, "%02d-%s.png" % (self.shot, name))
        subprocess.run(["import", "-window", "root", path], check=True)

    def peak_rss_mb(self):
        """The game's peak resident memory so far (Linux), or None."""
        try:
            with open("/proc/%d/status" % self.proc.pid) as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1]) / 1024.0
        except OSError:
            pass
        return None

    def quit(self):
        self.peak = self.peak_rss_mb()
        self.proc.send_signal(signal.SIGTERM)
        status = self.proc.wait(timeout=STEP_LIMIT)
        if status != 0:
            raise Failed("the game exited with %d on SIGTERM" % status)
        with open(self.exit_path) as f:
            return json.load(f)


def find_chain(s):
    """Three touching pieces of one colour (diagonals count), by the state's cells."""
    cells = s["cells"]
    rows, cols = len(cells), len(cells[0])

    def colour(r, c):
        item = cells[r][c].get("item")
        if not item or item.get("kind", "NONE") not in ("NONE", None):
            return None
        return item.get("color")

    def near(r, c):
        for dr in (-1, 0, 1):
            for dc in (-1, 0, 1):
                if (dr or dc) and 0 <= r + dr < rows and 0 <= c + dc < cols:
                    yield r + dr, c + dc

    for r in range(rows):
        for c in range(cols):
            k = colour(r, c)
            if k is None:
                continue
            for a in near(r, c):
                if colour(*a) != k:
                    continue
                for b in near(*a):
                    if b != (r, c) and colour(*b) == k:
                        return [cells[p][q]["screen"] for p, q in ((r, c), a, b)]
    return None


def popups(s):
    return s.get("popups") or []


def play(g):
    g.window()
    s = g.wait("the loading screen", lambda s: s.get("loading") or s.get("menuReadyMs"))
    if s.get("loading"):
        g.screenshot("loading")
    s = g.wait("the main menu", lambda s: s.get("menuReadyMs") is not None and
               g.button(s, "CanvasGlobal/MainMenu/PlayButton"))
    time.sleep(0.8)  # its entrance animations, for the picture
    g.screenshot("main-menu")
    g.click_button("the main menu's Play", "CanvasGlobal/MainMenu/PlayButton")

    s = g.wait("the map", lambda s: s.get("state") == "Map" and not popups(s) and
               s.get("map", {}).get("shown"))
    g.screenshot("map")
    level1 = next(l for l in s["map"]["levels"] if l["number"] == 1)
    g.click(level1["screen"])

    g.wait("the start dialog", lambda s: "MenuPlay" in popups(s))
    time.sleep(0.5)
    g.screenshot("start-dialog")
    g.click_button("the start dialog's Play", "CanvasGlobal/MenuPlay/Image/Play")

    s = g.wait("the level", lambda s: s.get("state") == "Playing" and s.get("still") and
               not popups(s))
    g.screenshot("level")
    limit = s["Limit"]
    chain = find_chain(s)
    if not chain:
        raise Failed("no chain of three on the board")
    g.move(chain[0])
    time.sleep(0.1)
    g.xdo("mousedown", 1)
    for p in chain[1:]:
        time.sleep(0.1)
        g.move(p)
    time.sleep(0.1)
    g.xdo("mouseup", 1)
    g.wait("the chain spent a move", lambda s: s.get("Limit") == limit - 1 and s.get("still")
           and s.get("state") == "Playing")
    g.screenshot("after-chain")

    pause = "Level/Canvas/TopPanel/Pause"
    g.click_button("the pause button", pause)
    g.wait("the pause dialog", lambda s: "MenuPause" in popups(s) and s.get("state") == "Pause")
    g.screenshot("pause")
    g.click_button("Continue", "CanvasGlobal/MenuPause/Image/Play")
    g.wait("play again", lambda s: "MenuPause" not in popups(s) and s.get("state") == "Playing")

    g.click_button("the pause button again", pause)
    g.wait("the pause dialog again", lambda s: "MenuPause" in popups(s))
    g.click_button("Map", "CanvasGlobal/MenuPause/Image/BackToMap")
    # A level left from the pause dialog is lost: the failed-level panel, then the map.
    g.wait("the failed-level panel", lambda s: "MenuFailed" in popups(s))
    g.screenshot("failed")
    g.click_button("the failed panel's Map", "CanvasGlobal/MenuFailed/Image/Play")
    g.wait("back on the map", lambda s: s.get("state") == "Map" and not popups(s) and
           s.get("map", {}).get("shown"))
    g.screenshot("map-again")
    return g.state()


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    game, work = sys.argv[1], sys.argv[2]
    rest = sys.argv[3:]
    shots = None
    if rest[:1] == ["--shots"]:
        shots, rest = rest[1], rest[2:]
        os.makedirs(shots, exist_ok=True)
    g = Game(game, work, shots, rest)
    try:
        last = play(g)
        flow = time.monotonic() - g.started
        final = g.quit()
    except (Failed, subprocess.CalledProcessError, subprocess.TimeoutExpired) as e:
        if g.proc.poll() is None:
            g.proc.kill()
        print("front flow: FAIL: %s" % e, file=sys.stderr)
        return 1
    if final.get("state") != "Map" or popups(final):
        print("front flow: FAIL: the state on exit is %s with %s open" %
              (final.get("state"), popups(final)), file=sys.stderr)
        return 1
    print("front flow: on exit the game is on the map, level %s, lives %s" %
          (final.get("level"), final.get("profile", {}).get("Lifes")))
    peak = "%.1f MB" % g.peak if g.peak is not None else "unknown"
    print("figures: first frame %.0f ms, main menu ready %.0f ms, peak rss %s, flow %.1f s" %
          (last["firstFrameMs"], last["menuReadyMs"], peak, flow))
    return 0


if __name__ == "__main__":
    sys.exit(main())
