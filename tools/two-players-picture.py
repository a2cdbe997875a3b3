#!/usr/bin/env python3
"""Makes docs/two-players.png: two engines of the demo play together on one
X server, their dragons are flown wing by wing (taps of Right and pauses,
steered by what each game writes to its round.sav), and each window is
grabbed at a moment it shows the other player's dragon and name; the picture
puts the two side by side (from one moment when one showed both).

    tools/two-players-picture.py [--build build/release] [--out docs/two-players.png] [--keep]

Needs the Release build (./build.sh demo, or cmake with -DPENDREL_TESTS=OFF),
Xvfb, xdotool and ImageMagick (import, convert). Everything runs in a
temporary folder: two copies of the demo tree, one storefront folder shared
by both (as the README's "Play between machines" says), and one Xvfb."""

import argparse
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT, GAP = 960, 540, 20
PLAYERS = ("ann", "bo")
# Left alone each dragon flies a circle of ten seconds, both the same one from
# the same start. The camera rides 36 units behind its dragon and looks down
# on it, so another dragon at its height shows only close beside it: the two
# are brought into a formation where the circles they fly lie this far
# apart, so that the one beside the other comes round every lap.
APART_NEAR, APART_FAR, APART = 8.0, 20.0, 14.0
# A tap of Right moves the middle of bo's circle back along its heading, by
# about this much at first (a frame's worth of steps); each tap teaches it.
FIRST_TAP = 45.0
# Then bo's heading should run ahead of ann's by about this many degrees (a
# degree is 5.5 units along the circle), for ann's window, or for bo's once
# ann's has more shots: the one too far ahead waits in a pause, let go this many degrees
# early at first for the key to reach the game.
LEADS = (1.5, -1.5)
LEAD_SPAN = 5.0
FIRST_EARLY = 4.0
# A pause shorter than this (in seconds) is a P and a P, timed, with each P
# held this long.
SHORT_PAUSE, P_HELD = 1.0, 0.12
# The demo's camera: 40 units from its dragon, half as high as it is back,
# looking at it; 30 degrees high, the window's shape wide. The name floats 9
# units over the other dragon.
CAMERA_DISTANCE, CAMERA_RISE, CAMERA_VIEW = 40.0, 0.5, 30.0
NAME_ABOVE = 9.0
# A window is shot when the other dragon and its name lie well inside it
# (within this much of the middle, 1 at the edges) and the other dragon
# apart from the window's own (at least this far from the middle across).
INSIDE, APART_ON_SCREEN = 0.8, 0.3
# Shots kept for each window; a shot showing both is best.
WANTED_SHOTS = 2
# The dragon's speed and gentle turn when nobody steers.
CRUISE, IDLE_TURN = 200.0, 36.0
RADIUS = CRUISE / math.radians(IDLE_TURN)
LIMIT_SECONDS = 600.0


def run(*command, **options):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True, **options).stdout


def xdotool(display, *arguments):
    return subprocess.run(("xdotool",) + arguments, env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()


def read_save(path):
    """The game's "key<TAB>value" save, or None while it is missing or half
    written; "written" holds the time it was written."""
    try:
        with open(path) as text:
            written = os.fstat(text.fileno()).st_mtime
            lines = [line.rstrip("\n").split("\t", 1) for line in text]
    except OSError:
        return None
    values = {line[0]: line[1] for line in lines if len(line) == 2}
    values["written"] = written
    return values if values.get("end") == "1" else None


def start_xvfb(folder):
    """An Xvfb on a free display wide enough for both windows side by side."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                               "%dx%dx24" % (2 * WIDTH + GAP, HEIGHT), "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL,
                              stderr=open(os.path.join(folder, "xvfb.log"), "w"))
    os.close(write)
    with os.fdopen(read) as answer:
        number = answer.readline().strip()
    if not number:
        server.kill()
        sys.exit("Xvfb did not start (see %s/xvfb.log)" % folder)
    return server, ":" + number


def start_engine(build, folder, display, player, role):
    tree = os.path.join(folder, player)
    shutil.copytree(os.path.join(build, "demo"), tree, symlinks=True)
    for name in ("tolvan.log", "round.sav", "demo.sav"):
        if os.path.exists(os.path.join(tree, name)):
            os.remove(os.path.join(tree, name))
    environment = dict(os.environ, DISPLAY=display, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy",
                       PENDREL_PLATFORM_DIR=os.path.join(folder, "platform"),
                       PENDREL_PLATFORM_USER=player,
                       PENDREL_INSTANCE="two-players-%d-%s" % (os.getpid(), player),
                       XDG_CONFIG_HOME=os.path.join(folder, "config-" + player),
                       DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(folder, "no-bus"))
    environment.pop("PENDREL_PLATFORM", None)
    return subprocess.Popen([os.path.abspath(os.path.join(build, "pendrel")), "-sync", "1", "-nosound",
                             "-rsize", str(WIDTH), str(HEIGHT), role],
                            cwd=os.path.join(tree, "bin"), env=environment,
                            stdout=open(os.path.join(folder, player + ".out"), "w"), stderr=subprocess.STDOUT)


def find_window(display, engine, limit=60.0):
    end = time.time() + limit
    while time.time() < end:
        windows = xdotool(display, "search", "--all", "--pid", str(engine.pid), "--name", "Tolvan")
        if windows:
            return windows[0]
        if engine.poll() is not None:
            break
        time.sleep(0.2)
    sys.exit("the engine's window did not open")


class Keys:
    """Keys pressed in one window."""

    def __init__(self, display, window):
        self.display, self.window = display, window

    def tap(self, key):
        # Down and up within one frame would be lost: held over a few.
        xdotool(self.display, "keydown", "--window", self.window, key)
        time.sleep(0.3)
        xdotool(self.display, "keyup", "--window", self.window, key)


def wrapped(degrees):
    return (degrees + 540.0) % 360.0 - 180.0


def where(save):
    return float(save["x"]), float(save["z"]), float(save["heading"])


def beside(save):
    """Where this game draws the other dragon from its own: (ahead, to the right)."""
    if "peerx" not in save:
        return None
    x, z, heading = where(save)
    dx, dz = float(save["peerx"]) - x, float(save["peerz"]) - z
    nose = math.radians(heading)
    return dx * math.sin(nose) - dz * math.cos(nose), dx * math.cos(nose) + dz * math.sin(nose)


def on_screen(ahead, side, up):
    """Where a point this far ahead of, beside and over the dragon shows in
    its window: -1 to 1 across and up; None behind the camera."""
    slope = math.hypot(1.0, CAMERA_RISE)
    back, high = CAMERA_DISTANCE / slope, CAMERA_DISTANCE * CAMERA_RISE / slope
    along, rise = back + ahead, up - high
    # The camera's axis points at the dragon; its up is square to that.
    depth = (along * back - rise * high) / CAMERA_DISTANCE
    above = (along * high + rise * back) / CAMERA_DISTANCE
    if depth < 1.0:
        return None
    tangent = math.tan(math.radians(CAMERA_VIEW / 2.0))
    return side / (depth * tangent * WIDTH / HEIGHT), above / (depth * tangent)


def in_formation(save):
    """Whether this game's window shows the other dragon and its name."""
    place = beside(save)
    if place is None:
        return False
    dragon, name = on_screen(place[0], place[1], 0.0), on_screen(place[0], place[1], NAME_ABOVE)
    return (dragon is not None and name is not None and APART_ON_SCREEN < abs(dragon[0]) < INSIDE and
            abs(name[0]) < INSIDE and abs(dragon[1]) < INSIDE and abs(name[1]) < INSIDE)


class Game:
    """One engine: its saves, its window's keys."""

    def __init__(self, tree, keys):
        self.tree, self.keys, self.next_return = tree, keys, 0.0

    def save(self, name):
        return read_save(os.path.join(self.tree, name))

    def round(self, limit=10.0):
        end = time.time() + limit
        while time.time() < end:
            save = self.save("round.sav")
            if save:
                return save
            time.sleep(0.02)
        sys.exit("%s/round.sav is not written" % self.tree)

    def playing(self):
        """Keeps the round going: Return starts the next once one is over."""
        save = self.round()
        if save["playing"] != "1" and save["screens"] == "0" and time.time() > self.next_return:
            self.keys.tap("Return")
            self.next_return = time.time() + 2.0
        return save["playing"] == "1"

    def pause(self, paused, limit=20.0):
        """P until the game says it is paused (or playing) again."""
        end = time.time() + limit
        while (self.round()["screens"] == "1") != paused and time.time() < end:
            self.keys.tap("p")
            # A slow frame may hold the answer back: P again only once
            # it surely went unseen, or it would undo itself.
            answered = time.time() + 2.0
            while (self.round()["screens"] == "1") != paused and time.time() < answered:
                time.sleep(0.01)


def level_places(games):
    """Both dragons' places and headings at one moment: each game writes its
    own at its own steps, so each is flown on (idle: turning at its gentle
    rate) to the later of the two writes."""
    saves = [game.round() for game in games]
    moment = max(save["written"] for save in saves)
    places = []
    for save in saves:
        x, z, heading = where(save)
        # A paused game's dragon waits where it is.
        late = moment - save["written"] if save["screens"] == "0" else 0.0
        nose = math.radians(heading + IDLE_TURN * late / 2)
        places.append((x + CRUISE * late * math.sin(nose), z - CRUISE * late * math.cos(nose),
                       heading + IDLE_TURN * late))
    return places


def middle(place):
    """The middle of the circle a dragon flies from here if nobody steers."""
    x, z, heading = place
    nose = math.radians(heading)
    return x + RADIUS * math.cos(nose), z + RADIUS * math.sin(nose)


def heading_of(dx, dz):
    return math.degrees(math.atan2(dx, -dz))


def heading_gap(games):
    """Degrees bo's heading runs ahead of ann's."""
    a, b = level_places(games)
    return wrapped(b[2] - a[2])


def circles(games):
    """From the middle of ann's circle to the middle of bo's."""
    a, b = (middle(place) for place in level_places(games))
    return b[0] - a[0], b[1] - a[1]


class Formation:
    """Flies the two into formation with taps of Right and pauses, learning
    as it goes how far a tap moves a circle and how early a pause ends."""

    def __init__(self, games):
        self.games, self.tap, self.early, self.lead = games, FIRST_TAP, FIRST_EARLY, LEADS[0]

    def circles_apart(self):
        dx, dz = circles(self.games)
        return math.hypot(dx, dz)

    def move_circle(self):
        """One tap of Right in bo's window, at the heading that brings the
        circles about APART apart."""
        dx, dz = circles(self.games)
        # From one circle any way out is as good.
        distance = max(math.hypot(dx, dz), 1.0)
        cosine = (distance * distance + self.tap * self.tap - APART * APART) / (2.0 * distance * self.tap)
        turn = math.degrees(math.acos(max(-1.0, min(1.0, cosine))))
        # The tap moves the circle back against bo's heading: tapped while
        # bo heads this far off the way from ann's circle to its own.
        wanted = [heading_of(dx, dz) + side * turn for side in (-1.0, 1.0)]
        end = time.time() + 15.0
        while time.time() < end:
            heading = level_places(self.games)[1][2] + IDLE_TURN * 0.15
            if any(abs(wrapped(heading - aim)) < 3.0 for aim in wanted):
                break
            time.sleep(0.005)
        before = middle(level_places(self.games)[1])
        keys = self.games[1].keys
        xdotool(keys.display, "keydown", "--window", keys.window, "Right")
        time.sleep(0.03)
        xdotool(keys.display, "keyup", "--window", keys.window, "Right")
        time.sleep(0.8)
        after = middle(level_places(self.games)[1])
        moved = math.hypot(after[0] - before[0], after[1] - before[1])
        if moved > 5.0:
            self.tap = (self.tap + moved) / 2.0
        print("tapped: the circles %.0f apart (a tap moves %.0f)" % (self.circles_apart(), moved))

    def bring_level(self):
        """The one too far ahead waits, paused, until bo leads by about the lead."""
        gap = heading_gap(self.games)
        if abs(gap - self.lead) < LEAD_SPAN:
            return
        waiting = self.games[1] if gap > self.lead else self.games[0]
        # Which way the gap closes while that one waits.
        closing = -1.0 if waiting is self.games[1] else 1.0
        wait = abs(gap - self.lead) / IDLE_TURN
        if wait < SHORT_PAUSE:
            # Too short to wait for the game to say it paused: P, and P
            # again as long after, each held over a frame or two.
            keys = waiting.keys
            for _ in range(2):
                xdotool(keys.display, "keydown", "--window", keys.window, "p")
                time.sleep(P_HELD)
                xdotool(keys.display, "keyup", "--window", keys.window, "p")
                time.sleep(max(0.0, wait - P_HELD))
                wait = 0.0
            time.sleep(0.3)
            waiting.pause(False)
        else:
            waiting.pause(True)
            end = time.time() + 20.0
            while closing * (self.lead - heading_gap(self.games)) > self.early and time.time() < end:
                time.sleep(0.005)
            waiting.pause(False)
            time.sleep(0.5)
        gap = heading_gap(self.games)
        # Past the aim: let go earlier next time; short of it: later.
        if wait >= SHORT_PAUSE:
            self.early = max(0.0, self.early + closing * (gap - self.lead) * 0.7)
        print("paused %s: bo leads by %.1f degrees" % (PLAYERS[self.games.index(waiting)], gap))

    def formed(self):
        """One step towards the formation; whether it holds."""
        if not APART_NEAR < self.circles_apart() < APART_FAR:
            self.move_circle()
            return False
        if abs(heading_gap(self.games) - self.lead) > LEAD_SPAN:
            self.bring_level()
            return False
        return True


def fly_and_shoot(display, trees, windows, folder):
    games = [Game(tree, Keys(display, window)) for tree, window in zip(trees, windows)]
    end = time.time() + LIMIT_SECONDS
    # Both playing and each drawing the other's dragon.
    while time.time() < end and not all(game.playing() and (game.save("demo.sav") or {}).get("peer") == "1"
                                        for game in games):
        time.sleep(0.1)
    formation = Formation(games)
    # Per window: (score, shot) for each shot showing the other there.
    shots = [[], []]
    taken = 0
    report = 0.0
    while time.time() < end and min(len(kept) for kept in shots) < WANTED_SHOTS:
        if not formation.formed():
            continue
        # The formation is set for the window with fewer shots, ann's first.
        formation.lead = LEADS[1] if len(shots[0]) > len(shots[1]) else LEADS[0]
        if not all(game.playing() for game in games):
            time.sleep(0.05)
            continue
        saves = [game.round() for game in games]
        shown = [save["screens"] == "0" and in_formation(save) for save in saves]
        if any(shown):
            shot = os.path.join(folder, "shot%02d.png" % taken)
            taken += 1
            run("import", "-display", display, "-window", "root", shot)
            # The frame grabbed lies between the two reads: both must show it.
            after = [game.round() for game in games]
            shown = [seen and in_formation(save) for seen, save in zip(shown, after)]
            for window, save in enumerate(saves):
                if shown[window]:
                    ahead, side = beside(save)
                    # Best with the other dragon a quarter of the way in from
                    # the edge and its name low; a shot showing both first.
                    across, _ = on_screen(ahead, side, 0.0)
                    _, name = on_screen(ahead, side, NAME_ABOVE)
                    score = abs(abs(across) - 0.55) + max(name, 0.0) - (10.0 if all(shown) else 0.0)
                    shots[window].append((score, shot))
                    print("%s: %s draws %s %.0f ahead, %.0f to the side" %
                          (os.path.basename(shot), PLAYERS[window], PLAYERS[1 - window], ahead, side))
            time.sleep(0.3)
        elif time.time() > report:
            report = time.time() + 1.0
            print("drawn: %s" % "; ".join("%s has %s" % (player, "%.0f ahead, %.0f aside" % beside(save)
                                                           if beside(save) else "none")
                                          for player, save in zip(PLAYERS, saves)))
        time.sleep(0.02)
    return [min(kept)[1] if kept else None for kept in shots]


def compose(shots, out):
    """Each window from the shot that shows the other dragon in it (one shot
    when one showed both), side by side with a thin dark line between."""
    left = "%dx%d+0+0" % (WIDTH, HEIGHT)
    right = "%dx%d+%d+0" % (WIDTH, HEIGHT, WIDTH + GAP)
    run("convert", "(", shots[0], "-crop", left, "+repage", ")", "(", "-size", "6x%d" % HEIGHT, "xc:#202020", ")",
        "(", shots[1], "-crop", right, "+repage", ")", "+append", "-depth", "8", "-strip",
        "-define", "png:compression-level=9", out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--out", default="docs/two-players.png")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder and every shot")
    options = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="pendrel-two-players-")
    server, display = start_xvfb(folder)
    engines = []
    try:
        for player, role in zip(PLAYERS, ("-netquickstartparent", "-netquickstartchild")):
            engines.append(start_engine(options.build, folder, display, player, role))
        windows = [find_window(display, engine) for engine in engines]
        for window, x in zip(windows, (0, WIDTH + GAP)):
            xdotool(display, "windowmove", window, str(x), "0")
        shots = fly_and_shoot(display, [os.path.join(folder, player) for player in PLAYERS], windows, folder)
        if None in shots:
            options.keep = True
            sys.exit("the dragons did not meet in both windows in %d s (see %s)" % (LIMIT_SECONDS, folder))
        compose(shots, options.out)
        print("wrote %s from %s" % (options.out, " and ".join(shots)))
    finally:
        for process in engines + [server]:
            process.send_signal(signal.SIGTERM)
        for process in engines + [server]:
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if options.keep:
            print("kept", folder)
        else:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
