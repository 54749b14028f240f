"""One moderator's session on the real program, end to end: sign-in through the browser and
the return link, choosing a server, a capture over a game-like scene with the overlay's
player card and logs panel, the history and logs pages, rich presence once the shift
runs, quitting from the tray panel and a restart.

Runs under Xvfb with openbox and a compositor, on a private session bus with a keyring
(the script puts itself under tests/support/with-keyring), against the fake web service,
the fake game-platform hosts and a fake Discord client, all on 127.0.0.1. The steps run in
order and share one program; a failed step skips the ones after it. Screenshots go to
TAVRIN_ARTEFACTS (default build/e2e-artefacts/moderator)."""

import json
import os
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

from secret_lookup import keyring_environment, secret_of  # noqa: E402

if __name__ == "__main__" and not keyring_environment():
    # A bus of its own with an unlocked keyring, stopped when the script ends.
    helper = os.path.join(ROOT, "tests", "support", "with-keyring")
    os.execv(helper, [helper, sys.executable, os.path.abspath(__file__), *sys.argv[1:]])

from desktop_session import DesktopSession, Tavrin, wait_until  # noqa: E402
from discord_peer import DiscordPeer  # noqa: E402
from fake_network import FakeNetwork  # noqa: E402
from moderator_world import (GUILD, NAME, PLAYER_ID, AVATAR_URL, SERVER_NAME, JOIN_KEY, ICON_URL,  # noqa: E402
                             TAGGED_NAME, TAGGED_ID, Scene, TaggedScene, avatar_url, route_player, seed_service)
from page_script import WATCH_IMAGES, clicked, has_element, has_text  # noqa: E402
from tray_watcher import TrayWatcher  # noqa: E402
from url_recorder import UrlRecorder  # noqa: E402

ARTEFACTS = os.environ.get("TAVRIN_ARTEFACTS", os.path.join(ROOT, "build", "e2e-artefacts", "moderator"))
SCREEN_WIDTH = 1920
DISMISS_MS = 2500
OVERLAY_WIDTH, WITH_ONE_PANEL = 416, 786
YOUR_SHIFT = "section[aria-label='Your Shift']"


class ModeratorScenario(unittest.TestCase):
    failed = False

    @classmethod
    def setUpClass(cls):
        os.makedirs(ARTEFACTS, exist_ok=True)
        for old in os.listdir(ARTEFACTS):
            if old.endswith(".png"):
                os.unlink(os.path.join(ARTEFACTS, old))
        cls.cleanups = []
        try:
            cls.session = DesktopSession(own_bus=False, compositor=True)
            cls.cleanups.append(cls.session.close)
            cls.network = FakeNetwork(os.path.join(cls.session.root, "network"))
            cls.cleanups.append(cls.network.stop)
            seed_service(cls.network.service)
            route_player(cls.network.platform)
            cls.watcher = TrayWatcher(cls.session.env)
            cls.cleanups.append(cls.watcher.stop)
            cls.app = Tavrin(cls.session, network=cls.network.file)
            # Under Xvfb the web views' accelerated drawing never reaches the X window, so
            # screenshots would show empty windows; WebKit's own switch draws them directly.
            cls.app.env["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"
            cls.cleanups.append(cls.app.stop)
            cls.opener = UrlRecorder(cls.app.folders["data"], cls.app.folders["config"], cls.app.home)
            cls.discord = DiscordPeer(cls.app.folders["runtime"])
            cls.cleanups.append(cls.discord.stop)
            cls.scene = Scene(cls.session)
            cls.cleanups.append(cls.scene.close)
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

    def setUp(self):
        if ModeratorScenario.failed:
            self.skipTest("an earlier step failed")

    def run(self, result=None):
        errors_before = len(result.errors) + len(result.failures) if result else 0
        outcome = super().run(result)
        if result and len(result.errors) + len(result.failures) > errors_before:
            ModeratorScenario.failed = True
            self.shot(f"failed-{self._testMethodName}")
            print(self.app.stderr()[-4000:], file=sys.stderr)
            for label in ("main", "overlay"):
                try:
                    print(f"{label} page: {self.app.eval('return document.body.innerText;', label)!r}", file=sys.stderr)
                except Exception as error:
                    print(f"{label} page unreadable: {error}", file=sys.stderr)
        return outcome

    # Helpers ---------------------------------------------------------------------------

    def x(self, *command):
        return subprocess.run(list(command), env=self.session.env, timeout=20, capture_output=True, text=True)

    def shot(self, name):
        self.x("/usr/bin/import", "-window", "root", os.path.join(ARTEFACTS, f"{name}.png"))

    def page_has(self, text, label="main", timeout=15):
        wait_until(lambda: self.app.eval(has_text(text), label), timeout, step=0.1, what=f"{text!r} in {label}")

    def page_shows(self, selector, label="main", timeout=15):
        wait_until(lambda: self.app.eval(has_element(selector), label), timeout, step=0.1,
                   what=f"{selector} in {label}")

    def click(self, name, selector="button", label="main", timeout=15, whole=True):
        wait_until(lambda: self.app.eval(clicked(selector, name, whole), label), timeout, step=0.1,
                   what=f"{selector} {name!r} in {label}")

    def overlay_state(self):
        return self.app.invoke("overlay_state", label="overlay")["value"] or {}

    def capture_at_name(self, scene=None):
        x, y = (scene or self.scene).name_point
        self.x("xdotool", "mousemove", str(x), str(y))
        self.x("xdotool", "key", "ctrl+shift+x")
        wait_until(lambda: self.app.geometry("overlay")["visible"], 10, what="the overlay")
        return wait_until(lambda: (s := self.overlay_state()).get("stage") in ("done", "error") and s, 30, step=0.05,
                          what="the capture's result")

    def config_file(self, name):
        with open(os.path.join(self.app.folders["config"], "app.tavrin.desk", name)) as f:
            return json.load(f)

    # The scenario ----------------------------------------------------------------------

    def test_1_first_start_shows_the_sign_in_screen(self):
        self.app.start()
        self.app.wait_loaded("main")
        self.app.wait_loaded("overlay")
        wait_until(lambda: self.app.geometry()["visible"], 10, what="the main window")
        self.page_has("Sign in to Jix")
        self.page_has("Continue with Discord")
        self.assertFalse(self.app.geometry("overlay")["visible"])
        self.assertFalse(os.path.exists(os.path.join(self.app.folders["config"], "app.tavrin.desk", "history.json")))
        self.shot("1-sign-in")

    def test_2_sign_in_through_the_browser_and_choose_a_server(self):
        service = self.network.service
        # A first try that the moderator cancels in Discord.
        self.click("Continue with Discord")
        first = wait_until(lambda: self.opener.urls(), 10, what="the authorize page to open")
        self.assertTrue(first[0].startswith("https://discord.com/oauth2/authorize?"), first)
        self.assertEqual(self.app.launch_again("jix://auth?error=CANCELLED"), 0)
        self.page_has("Sign-in was cancelled in Discord.")

        self.click("Continue with Discord")
        urls = wait_until(lambda: (u := self.opener.urls()) and len(u) == 2 and u, 10, what="the second authorize page")
        authorize = [r for r in service.requests() if r["path"] == "/v1/oauth/desktop/authorize"]
        self.assertEqual(len(authorize), 2)
        ticket = service.control("approve")["ticket"]
        self.assertEqual(self.app.launch_again(f"jix://auth?ticket={ticket}"), 0)
        self.page_has("Your Servers")
        self.shot("2-your-servers")

        redeem = [r for r in service.requests() if r["path"] == "/v1/oauth/desktop/redeem"]
        self.assertEqual(len(redeem), 1)
        self.assertEqual(json.loads(redeem[0]["body"])["ticket"], ticket)
        token = secret_of(self.session.env, "jix-lumiro", "session")
        self.assertTrue(token, "no session token in the keyring")
        servers = [r for r in service.requests() if r["path"] == "/v1/oauth/servers"]
        self.assertTrue(servers and servers[-1]["headers"]["x-session"] == token, servers)
        stored = self.app.eval("return JSON.parse(localStorage.getItem('jix.session'));")
        self.assertNotIn("session", stored)
        self.assertEqual(stored["user"]["username"], "mira.k")
        self.assertNotIn(token, json.dumps(stored))

        self.click(SERVER_NAME, whole=False)
        self.page_shows(YOUR_SHIFT)
        self.shot("2-mod-panel")
        self.assertEqual(self.app.eval("return JSON.parse(localStorage.getItem('jix.session')).guildId;"), GUILD)

    def test_3_capture_over_the_game_shows_the_player(self):
        # The game's player list reaches the recogniser once the server is chosen.
        wait_until(lambda: any(r["path"] == f"/v1/servers/{GUILD}/erlc/players" for r in self.network.service.requests()),
                   10, what="the roster push")

        self.scene.show()
        self.app.eval(WATCH_IMAGES, "overlay")
        state = self.capture_at_name()
        done_at = time.monotonic()
        self.assertEqual(state["stage"], "done", state)
        self.assertEqual(state["candidate"]["username"], NAME)
        self.assertEqual(state["user"]["id"], PLAYER_ID)
        self.assertEqual(state["user"]["name"], NAME)
        self.assertEqual(state["user"]["avatarUrl"], AVATAR_URL)
        geometry = self.app.geometry("overlay")
        self.assertEqual(geometry["x"], (SCREEN_WIDTH - OVERLAY_WIDTH) // 2, geometry)
        self.assertLess(geometry["y"], 40, geometry)
        asked = [r for r in self.network.platform.requests() if r["path"] == "/v1/usernames/users"]
        self.assertTrue(asked and NAME in json.loads(asked[0]["body"])["usernames"], asked)
        self.assertEqual(asked[0]["host"], "users.roproxy.com")

        # The card: name, id, avatar and the in-game chips from the service.
        for text in (NAME, str(PLAYER_ID), "Police", "25m this session"):
            self.page_has(text, "overlay")
        self.assertTrue(self.app.eval("return !!document.querySelector('[aria-label=\"In game\"]');", "overlay"))
        # The picture itself cannot load here (the web view fetches pictures itself, and
        # nothing outside 127.0.0.1 answers); the card asked for it.
        self.assertIn(AVATAR_URL, self.app.eval("return window.__shownImages;", "overlay"))
        self.shot("3-overlay-player")

        self.x("xdotool", "key", "ctrl+shift+c")
        wait_until(lambda: self.x("xclip", "-o", "-selection", "clipboard").stdout == NAME, 10,
                   what="the name on the clipboard")

        # Within the default dismiss delay (6 s); the key also holds the overlay up.
        print(f"'l' pressed {time.monotonic() - done_at:.2f} s after the result")
        self.x("xdotool", "key", "l")
        self.page_has(f"Logs for {NAME}", "overlay")
        self.page_has("2 entries", "overlay")
        self.page_has("Failed to stop for police", "overlay")
        self.page_has("Reckless driving in the city", "overlay")
        wait_until(lambda: self.app.geometry("overlay")["width"] == WITH_ONE_PANEL, 5, what="the window to widen")
        self.shot("3-overlay-logs")

        # Escape is the close-overlay shortcut by default: while the overlay is up it takes the
        # key from every window, the overlay's page included. With a panel open it closes the
        # panel and leaves the overlay up.
        self.x("xdotool", "key", "Escape")
        wait_until(lambda: self.app.geometry("overlay")["width"] == OVERLAY_WIDTH, 5, what="Escape to close the panel")
        self.assertTrue(self.app.geometry("overlay")["visible"])
        self.assertFalse(self.app.eval(has_text(f"Logs for {NAME}"), "overlay"))

        # So it does while a reason is typed; a punishment sent just before the Escape is still
        # created, and the main window's inbox says so.
        reason_field = "input[placeholder='Enter reason…']"
        reason = "Speeding past the station"
        for attempt, keys_after in (("escape while typing", ["Escape"]), ("escape after sending", ["Return", "Escape"])):
            with self.subTest(attempt):
                self.x("xdotool", "key", "p")
                self.page_has(f"Create Log for {NAME}", "overlay")
                self.x("xdotool", "key", "1")
                self.page_shows(reason_field, "overlay")
                wait_until(lambda: self.app.eval(f"return document.activeElement?.matches({json.dumps(reason_field)});",
                                                 "overlay"), 5, what="the reason field focused")
                self.x("xdotool", "type", "--delay", "40", reason)
                wait_until(lambda: self.app.eval(f"return document.querySelector({json.dumps(reason_field)})?.value;",
                                                 "overlay") == reason, 5, what="the typed reason")
                self.x("xdotool", "key", *keys_after)
                wait_until(lambda: self.app.geometry("overlay")["width"] == OVERLAY_WIDTH, 5,
                           what="Escape to close the form")
                self.assertTrue(self.app.geometry("overlay")["visible"])
        wait_until(lambda: [r for r in self.network.service.requests()
                            if r["method"] == "POST" and r["path"] == f"/v1/servers/{GUILD}/punishments"], 10,
                   what="the punishment to be sent")
        created = [r for r in self.network.service.requests()
                   if r["method"] == "POST" and r["path"] == f"/v1/servers/{GUILD}/punishments"]
        self.assertEqual(len(created), 1, created)
        self.assertEqual(json.loads(created[0]["body"])["reason"], reason)
        inbox = wait_until(lambda: self.app.eval("return JSON.parse(localStorage.getItem('jix.notifications') || '[]')"
                                                 ".filter((entry) => entry.meta === 'Punishment');"), 10,
                           what="the punishment in the main window's inbox")
        self.assertEqual([(e["kind"], e["title"], e["body"], e["source"]) for e in inbox],
                         [("done", f"Warning logged for {NAME}", reason, SERVER_NAME)])
        # The answer came after the form closed: no panel opens by itself.
        time.sleep(0.3)
        self.assertEqual(self.app.geometry("overlay")["width"], OVERLAY_WIDTH)
        self.x("xdotool", "key", "Escape")
        wait_until(lambda: not self.app.geometry("overlay")["visible"], 5, what="Escape to hide the overlay")

        # The moderator makes the overlay hide sooner than the default; left alone, the next
        # result hides after that delay.
        settings = self.app.invoke("snapshot")["value"]["settings"]
        settings["behaviour"]["dismissAfterMs"] = DISMISS_MS
        self.assertTrue(self.app.invoke("update_settings", {"settings": settings})["ok"])
        state = self.capture_at_name()
        self.assertEqual(state["candidate"]["username"], NAME)
        # A new capture starts with the panels closed.
        wait_until(lambda: self.app.geometry("overlay")["width"] == OVERLAY_WIDTH, 5, what="the panel-less width")
        shown_at = time.monotonic()
        wait_until(lambda: not self.app.geometry("overlay")["visible"], DISMISS_MS / 1000 + 8, step=0.1,
                   what="the overlay to hide by itself")
        print(f"overlay hid {time.monotonic() - shown_at:.2f} s after the result (delay {DISMISS_MS} ms)")
        # Back from the game to the dashboard.
        self.scene.close()

    def test_4_history_and_logs_pages_match_the_files(self):
        history = self.config_file("history.json")["entries"]
        self.assertEqual(len(history), 1, history)
        entry = history[0]
        self.assertEqual((entry["id"], entry["username"], entry["userId"], entry["avatarUrl"], entry["verified"],
                          entry["captures"]), (NAME.lower(), NAME, PLAYER_ID, AVATAR_URL, True, 2))
        self.assertEqual(self.app.invoke("history")["value"], history)
        settings = self.config_file("settings.json")
        self.assertEqual(settings["behaviour"]["dismissAfterMs"], DISMISS_MS)
        self.assertEqual(self.app.invoke("snapshot")["value"]["settings"], settings)

        self.click("Account")
        self.click("Settings", selector="[role='menuitem']")
        self.click("History", selector="nav[aria-label='Settings'] button")
        self.page_has("The last 100 usernames you captured, kept on this machine.")
        self.page_has("1 capture")
        self.page_has(f"@{NAME}")
        self.page_has("seen 2×")
        self.shot("4-history")

        self.click("Logs", selector="nav[aria-label='Settings'] button")
        self.page_has("Sign-in was cancelled in Discord")
        notices = [line["message"] for line in self.app.log_lines() if "[notice] " in line["message"]]
        self.assertIn("[notice] Sign-in was cancelled in Discord", notices)
        self.shot("4-logs")
        self.click("Mod Panel")
        self.page_shows(YOUR_SHIFT)

    def test_4b_capture_on_a_name_tag_shows_that_player(self):
        # The cursor on the first letters of "Brisk_Otter7", another player's tag above it
        # and its rank line under it: the overlay shows the player pointed at.
        tags = TaggedScene(self.session)
        self.cleanups.append(tags.close)
        tags.show()
        state = self.capture_at_name(tags)
        self.assertEqual(state["stage"], "done", state)
        self.assertEqual(state["candidate"]["username"], TAGGED_NAME, state)
        self.assertEqual((state["user"]["id"], state["user"]["name"]), (TAGGED_ID, TAGGED_NAME))
        self.assertEqual(state["user"]["avatarUrl"], avatar_url(TAGGED_ID))
        self.page_has(TAGGED_NAME, "overlay")
        self.page_has(str(TAGGED_ID), "overlay")
        self.shot("4b-overlay-tagged-player")
        self.x("xdotool", "key", "Escape")
        wait_until(lambda: not self.app.geometry("overlay")["visible"], 5, what="Escape to hide the overlay")
        tags.close()

    def test_4c_the_key_recorder_hears_tavrins_own_combinations(self):
        self.click("Account")
        self.click("Settings", selector="[role='menuitem']")
        self.click("Keybinds", selector="nav[aria-label='Settings'] button")
        recorder = "button[aria-label='Change keybind for Copy Username']"
        self.page_shows(recorder)
        main = str(self.app.geometry("main")["xid"])
        self.x("xdotool", "windowactivate", "--sync", main)
        origin = dict(line.split("=", 1) for line in self.x("xdotool", "getwindowgeometry", "--shell", main).stdout.split())
        box = self.app.eval(f"const r = document.querySelector({json.dumps(recorder)}).getBoundingClientRect();"
                            " return {x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2)};")
        started = lambda: sum(1 for line in self.app.log_lines() if line["message"].startswith("username capture started"))
        captures = started()
        self.x("xdotool", "mousemove", str(int(origin["X"]) + box["x"]), str(int(origin["Y"]) + box["y"]))
        self.x("xdotool", "click", "1")
        wait_until(lambda: self.app.eval(f"return document.querySelector({json.dumps(recorder)})"
                                         ".getAttribute('aria-pressed') === 'true';"), 5, what="the recorder to record")
        # The shortcuts are given back while it records; the page asks for that as it starts.
        time.sleep(0.5)
        # The capture combination: the recorder hears it, and it is taken.
        self.x("xdotool", "key", "ctrl+shift+x")
        self.page_has("That combination is already taken. Press a different one.")
        time.sleep(0.5)
        self.assertEqual(started(), captures)
        self.assertFalse(self.app.geometry("overlay")["visible"])
        global_combos = {b["action"]: b["combo"] for b in self.app.invoke("snapshot")["value"]["keybinds"]["global"]}
        self.assertEqual(global_combos["copyUsername"], "CommandOrControl+Shift+C")
        self.shot("4c-keybind-taken")
        # Recording is over: the capture key is Tavrin's again.
        self.x("xdotool", "key", "ctrl+shift+x")
        wait_until(lambda: started() > captures, 10, what="the capture key to work again")
        # The cursor is over the main window, which Tavrin does not read.
        # (The last capture before it read a name.)
        state = wait_until(lambda: (s := self.overlay_state()).get("stage") == "error" and s, 30,
                           what=lambda: f"the capture's error: {self.overlay_state()}")
        self.assertEqual(state["message"], "Tavrin doesn't read its own windows.")
        self.x("xdotool", "key", "Escape")
        wait_until(lambda: not self.app.geometry("overlay")["visible"], 5, what="Escape to hide the overlay")
        self.click("Mod Panel")
        self.page_shows(YOUR_SHIFT)

    def test_5_the_shift_shows_in_discord(self):
        wait_until(lambda: any(a and a.get("details") == "Scrolling the Dashboard" for a in self.discord.activities()),
                   15, what="the dashboard activity")
        self.assertEqual(self.discord.handshakes()[0], {"client_id": "1093847562019384756", "v": 1})
        self.click("Start Shift", selector="section[aria-label='Your Shift'] button")
        # On duty at once; the join link follows when the game server's join key has arrived.
        activity = wait_until(lambda: next((a for a in self.discord.activities() if a and a.get("details") == "On Duty"
                                            and "small_text" in a["assets"]), None), 15,
                              what="the on-duty activity with the join link")
        self.assertEqual(activity["name"], f"{SERVER_NAME} with Jix")
        self.assertEqual(activity["assets"], {"large_image": "512x512", "large_text": "Tavrin", "small_image": ICON_URL,
                                              "small_text": f"policeroleplay.community/join/{JOIN_KEY}"})
        self.assertEqual(activity["buttons"][1], {"label": "Join Server",
                                                  "url": f"https://policeroleplay.community/join/{JOIN_KEY}"})
        shifts = self.network.service.control("guild", {"guildId": GUILD})["activeShifts"]
        self.assertEqual([s["userId"] for s in shifts], ["310000000000000001"])
        self.assertEqual(self.app.invoke("snapshot")["value"]["presence"], {"status": "showing", "detail": None})
        self.shot("5-on-duty")

    def test_6_quit_from_the_tray_and_start_again(self):
        history = self.app.invoke("history")["value"]
        settings = self.app.invoke("snapshot")["value"]["settings"]
        self.watcher.activate(1800, 1050)
        wait_until(lambda: self.app.geometry("panel")["visible"], 10, what="the tray panel")
        self.app.wait_loaded("panel")
        # Click "Quit" once the panel has its size and its entrance has settled.
        wait_until(lambda: self.app.geometry("panel")["height"] == 88, 5, what="the panel's height")
        where = ("const b = [...document.querySelectorAll('button')].find(e => e.textContent.trim() === 'Quit');"
                 "if (!b) return null; const r = b.getBoundingClientRect();"
                 "return {x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2), w: r.width};")
        last = [None]

        def settled():
            box = self.app.eval(where, "panel")
            steady = box is not None and box == last[0]
            last[0] = box
            return steady and box

        box = wait_until(settled, 5, step=0.15, what="the Quit item to settle")
        panel = self.app.geometry("panel")
        self.shot("6-tray-panel")
        self.x("xdotool", "mousemove", str(int(panel["x"] + box["x"])), str(int(panel["y"] + box["y"])))
        self.x("xdotool", "click", "1")
        self.assertEqual(self.app.wait_exit(15), 0)

        self.app.start()
        self.app.wait_loaded("main")
        self.page_shows(YOUR_SHIFT)
        self.assertEqual(self.app.invoke("history")["value"], history)
        self.assertEqual(self.app.invoke("snapshot")["value"]["settings"], settings)
        self.click("Account")
        self.click("Settings", selector="[role='menuitem']")
        self.click("History", selector="nav[aria-label='Settings'] button")
        self.page_has(f"@{NAME}")
        self.page_has("seen 2×")
        self.shot("6-history-after-restart")


if __name__ == "__main__":
    unittest.main(verbosity=2)
