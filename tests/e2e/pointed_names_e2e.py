"""The name the cursor points at, read by the real program as a moderator meets it: game-like
player names in several faces and sizes, each alone in a plain window with a second line
under it, the cursor at five places along the name's ink (each leaving the whole name in
the capture region), the capture key pressed. Verification is on, against fake platform
hosts whose directory also holds each name's harsh neighbours (its glued form, its
pieces, the name without its first or last characters, its look-alike spellings) and the
second line's words, so that a wrong reading often shows another player's account. Every
capture must show the pointed player.

One program serves every capture; the presses keep to its limit of 8 in any 20 seconds.
Prints a table of the captures. Writes each captured region (cut from the screen the
program captured), a read_names manifest of them and the directory to TAVRIN_ARTEFACTS
(default build/e2e-artefacts/pointed-names), so that any capture can be read again
without the desktop:

    build/bench/read_names --models models --users ARTEFACTS/users.txt ARTEFACTS/manifest.jsonl

TAVRIN_BINARY picks the program to run (default build/src/tavrin_under_test)."""

import json
import os
import subprocess
import sys
import time
import unittest
from dataclasses import dataclass

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

from desktop_session import DesktopSession, Tavrin, sample_settings, wait_until  # noqa: E402
from fake_network import FakeNetwork  # noqa: E402
from moderator_world import account, route_accounts  # noqa: E402
from name_window import REGION_HEIGHT, REGION_WIDTH, NameWindow  # noqa: E402

ARTEFACTS = os.environ.get("TAVRIN_ARTEFACTS", os.path.join(ROOT, "build", "e2e-artefacts", "pointed-names"))

# Ink, field and second line's ink.
DARK_ON_LIGHT = ("#101010", "#f2f2ee", "#5a3c00")
LIGHT_ON_DARK = ("#ffffff", "#1c2430", "#ffd24a")


@dataclass(frozen=True)
class ShownName:
    name: str
    face: str  # ImageMagick's name of a system font
    px: int
    colours: tuple
    second_line: str

    @property
    def theme(self):
        return "light" if self.colours == DARK_ON_LIGHT else "dark"


# Each kind of face, both contrasts, 14 to 26 px; the issue's own picture first.
NAMES = [
    ShownName("Tavish_Quorn42", "DejaVu-Sans", 22, DARK_ON_LIGHT, "Sheriff  |  Postal 214"),
    ShownName("Oreo_Fox49", "DejaVu-Sans-Bold", 20, DARK_ON_LIGHT, "Civilian  |  Taxi 7"),
    ShownName("Ice_Pickle", "DejaVu-Sans-Bold", 21, LIGHT_ON_DARK, "Police  |  Patrol 31"),
    ShownName("SHF_Kai", "Liberation-Serif-Bold", 26, DARK_ON_LIGHT, "Fire  |  Engine 9"),
    ShownName("Brisk_Otter7", "Liberation-Serif", 14, LIGHT_ON_DARK, "Deputy  |  Unit 12"),
    ShownName("RoadRunner88", "Liberation-Sans", 17, LIGHT_ON_DARK, "Medic  |  Rescue 4"),
]

# Characters a recogniser confuses, each with what it may be taken for.
LOOK_ALIKES = {"I": "l1", "l": "I1", "1": "lI", "O": "0", "0": "O", "o": "0", "S": "5", "5": "S", "B": "8", "8": "B",
               "Z": "2", "2": "Z"}


def is_player_name(text):
    """The platform's rule: 3 to 20 letters, digits and at most one inner "_"."""
    return (3 <= len(text) <= 20 and all(c.isascii() and (c.isalnum() or c == "_") for c in text)
            and text.count("_") <= 1 and not text.startswith("_") and not text.endswith("_"))


def neighbours(name):
    """Other players' names a misreading of `name` lands on."""
    found = [name.replace("_", ""), *name.split("_")]
    found += [name[k:] for k in (1, 2)] + [name[:-k] for k in (1, 2)]
    found += [name[:i] + other + name[i + 1:] for i, c in enumerate(name) for other in LOOK_ALIKES.get(c, "")]
    return found


def line_words(line):
    """The second line's words that pass for names, and its last two glued ("Postal214")."""
    words = line.replace("|", " ").split()
    return words + ["".join(words[-2:])]


def directory(shown):
    """The accounts on the platform: each name's player first, then the others, one id each."""
    names, seen = [], set()
    for text in [s.name for s in shown] + [n for s in shown for n in neighbours(s.name) + line_words(s.second_line)]:
        if is_player_name(text) and text.lower() not in seen:
            seen.add(text.lower())
            names.append(text)
    return {name: 5100000000 + index for index, name in enumerate(names)}


class PressPacer:
    """Waits until the program takes another capture press: it takes at most 8 in any 20
    seconds and none within 0.7 seconds of the last one it took."""

    WINDOW, MOST, GAP, SLACK = 20.0, 8, 0.7, 0.15

    def __init__(self):
        self.taken = []

    def wait_turn(self):
        now = time.monotonic()
        ready = now
        if len(self.taken) >= self.MOST:
            ready = max(ready, self.taken[-self.MOST] + self.WINDOW + self.SLACK)
        if self.taken:
            ready = max(ready, self.taken[-1] + self.GAP + self.SLACK)
        time.sleep(max(0.0, ready - now))

    def took(self):
        self.taken.append(time.monotonic())


@dataclass
class Capture:
    shown: ShownName
    place: str
    letter: str
    cursor: tuple  # on the screen
    state: dict
    asked: list
    expected_id: int
    region_picture: str = ""

    @property
    def user(self):
        return self.state.get("user") if self.state.get("stage") == "done" else None

    @property
    def right(self):
        return bool(self.user) and self.user["id"] == self.expected_id

    @property
    def shown_text(self):
        if self.state.get("stage") == "error":
            return f"error: {self.state.get('message')}"
        if self.right:
            return self.user["name"]
        if self.user:
            return f"{self.user['name']} (another player)"
        return f"{self.state['candidate']['username']} (no account)"

    @property
    def read_text(self):
        candidate = self.state.get("candidate") or {}
        return candidate.get("raw", "")


def asked_column(capture, most=6):
    more = len(capture.asked) - most
    return " ".join(capture.asked[:most]) + (f" (+{more})" if more > 0 else "")


def table(captures):
    columns = [("name", lambda c: c.shown.name), ("face", lambda c: c.shown.face), ("px", lambda c: str(c.shown.px)),
               ("ink", lambda c: c.shown.theme), ("cursor on", lambda c: f"{c.place} '{c.letter}'"),
               ("read", lambda c: c.read_text), ("shown", lambda c: c.shown_text),
               ("", lambda c: "ok" if c.right else "WRONG"), ("first names asked", asked_column)]
    rows = [[title for title, _ in columns]] + [[value(c) for _, value in columns] for c in captures]
    widths = [max(len(row[i]) for row in rows) for i in range(len(columns))]
    return "\n".join("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip() for row in rows)


class PointedNamesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os.makedirs(ARTEFACTS, exist_ok=True)
        for old in os.listdir(ARTEFACTS):
            if old.endswith((".png", ".jsonl", ".txt")):
                os.unlink(os.path.join(ARTEFACTS, old))
        cls.cleanups = []
        try:
            cls.session = DesktopSession()
            cls.cleanups.append(cls.session.close)
            cls.network = FakeNetwork(os.path.join(cls.session.root, "network"))
            cls.cleanups.append(cls.network.stop)
            cls.ids = directory(NAMES)
            route_accounts(cls.network.platform, [account(i, name, name) for name, i in cls.ids.items()])
            with open(os.path.join(ARTEFACTS, "users.txt"), "w") as f:
                f.write("".join(f"{name}\n" for name in cls.ids))
            cls.app = Tavrin(cls.session, settings=sample_settings(verifyWithRoblox=True), network=cls.network.file)
            cls.cleanups.append(cls.app.stop)
            cls.app.start()
            cls.app.wait_loaded("main")
            cls.app.wait_loaded("overlay")
        except Exception:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        for cleanup in reversed(cls.cleanups):
            try:
                cleanup()
            except Exception as error:  # a failing stop must not hide the others
                print(f"cleanup failed: {error}", file=sys.stderr)
        cls.cleanups = []

    def x(self, *command):
        return subprocess.run(list(command), env=self.session.env, timeout=20, capture_output=True, text=True)

    def log_count(self, *beginnings):
        return sum(1 for line in self.app.log_lines() if line["message"].startswith(beginnings))

    def asked_names(self, since):
        asked = [r for r in self.network.platform.requests()[since:] if r["path"] == "/v1/usernames/users"]
        return [name for r in asked for name in json.loads(r["body"]).get("usernames", [])]

    def press_capture(self, pacer):
        """Presses the capture key once the program takes a press, until it took one."""
        for _ in range(3):
            pacer.wait_turn()
            started = self.log_count("username capture started")
            self.x("xdotool", "key", "ctrl+shift+x")
            try:
                wait_until(lambda: self.log_count("username capture started") > started, 3, step=0.05,
                           what="the capture press to be taken")
                pacer.took()
                return
            except TimeoutError:
                pacer.took()  # counted as taken, so the next try waits a whole gap
        self.fail("the program took none of three capture presses")

    def capture_at(self, x, y, pacer):
        """The overlay's state after a capture with the pointer at (x, y) on the screen, and
        the names the look-up asked the platform for."""
        self.x("xdotool", "mousemove", "--sync", str(x), str(y))
        ended = self.log_count("username capture read a name", "username capture failed")
        requests = len(self.network.platform.requests())
        self.press_capture(pacer)
        wait_until(lambda: self.log_count("username capture read a name", "username capture failed") > ended, 30,
                   step=0.05, what="the capture's end")
        state = wait_until(lambda: (s := self.app.invoke("overlay_state", label="overlay")["value"] or {})
                           .get("stage") in ("done", "error") and s, 10, step=0.05, what="the capture's result")
        return state, self.asked_names(requests)

    def keep_region(self, capture, index, cursor_in_region):
        """The capture region as the screen showed it, and its read_names manifest line."""
        region = capture.state.get("region") or {}
        if not region:
            return None
        place = capture.place.replace("/", "of").replace(" ", "-")
        picture = f"{index:02d}-{capture.shown.name.lower()}-{place}.png"
        self.x("/usr/bin/import", "-window", "root", "-crop",
               f"{region['width']}x{region['height']}+{region['x']}+{region['y']}", "+repage",
               os.path.join(ARTEFACTS, picture))
        capture.region_picture = picture
        return {"image": picture, "cursor": list(cursor_in_region), "expect": capture.shown.name,
                "font": capture.shown.face, "px": capture.shown.px, "theme": capture.shown.theme,
                "layout": ["line below"], "cut": False, "place": capture.place, "letter": capture.letter,
                "read": capture.read_text, "shown": capture.shown_text, "right": capture.right, "asked": capture.asked}

    def test_every_capture_shows_the_pointed_player(self):
        pacer = PressPacer()
        captures, manifest = [], []
        for number, shown in enumerate(NAMES):
            window = NameWindow(self.session, f"name-{number}", shown.name, shown.face, shown.px, shown.colours,
                                shown.second_line)
            self.addCleanup(window.close)
            window.show()
            left, top = window.origin
            for place, (x, y), letter in window.cursor_places():
                cursor = (left + x, top + y)
                state, asked = self.capture_at(*cursor, pacer)
                capture = Capture(shown, place, shown.name[letter], cursor, state, asked, self.ids[shown.name])
                region = state.get("region")
                if region:
                    inside = (cursor[0] - region["x"], cursor[1] - region["y"])
                    # The region holds the whole name and nothing beyond the window.
                    self.assertEqual((region["width"], region["height"]), (REGION_WIDTH, REGION_HEIGHT), region)
                    self.assertTrue(left <= region["x"] and region["x"] + region["width"] <= left + window.WIDTH
                                    and top <= region["y"] and region["y"] + region["height"] <= top + window.HEIGHT,
                                    (region, window.origin))
                    manifest.append(self.keep_region(capture, len(captures) + 1, inside))
                captures.append(capture)
            window.close()

        with open(os.path.join(ARTEFACTS, "manifest.jsonl"), "w") as f:
            f.write("".join(json.dumps(line) + "\n" for line in manifest))
        right = sum(c.right for c in captures)
        others = sum(bool(c.user) and not c.right for c in captures)
        print(f"\n{table(captures)}\n\n{right} of {len(captures)} captures showed the pointed player, {others} "
              f"another player's account; the regions are in {ARTEFACTS}", flush=True)
        wrong = [f"{c.shown.name} ({c.shown.face} {c.shown.px} px), cursor on {c.place} '{c.letter}': "
                 f"showed {c.shown_text}" for c in captures if not c.right]
        self.assertEqual(wrong, [], f"{len(wrong)} of {len(captures)} captures showed another name")


if __name__ == "__main__":
    unittest.main(verbosity=2)
