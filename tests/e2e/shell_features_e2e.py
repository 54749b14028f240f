"""End-to-end tests of the shell's desktop features: global shortcuts, the overlay, the
clipboard, the focus watcher, the tray panel and the snapshot, on the real program under
Xvfb with openbox."""

import json
import os
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from desktop_session import DesktopSession, Tavrin, default_binary, sample_settings, wait_until  # noqa: E402
from fake_network import FakeNetwork  # noqa: E402
from name_picture import show_name  # noqa: E402
from tray_watcher import TrayWatcher  # noqa: E402

BINARY = default_binary()
GRAB_HELPER = os.environ.get("TAVRIN_GRAB_HELPER", "build/tests/e2e/x11_key_grabber")
# A name the detector reads as one box: a name with an underscore may come out as two
# boxes, and without verification the joined reading without the underscore ranks first.
NAME = "RedFox99"

SETTINGS = sample_settings()



class ShellFeaturesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = DesktopSession()
        try:
            cls.watcher = TrayWatcher(cls.session.env)
        except Exception:
            cls.session.close()  # tearDownClass does not run after a failed setUpClass
            raise

    @classmethod
    def tearDownClass(cls):
        cls.watcher.stop()
        cls.session.close()

    def run_x(self, *command, **kwargs):
        return subprocess.run(list(command), env=self.session.env, timeout=20, capture_output=True, text=True, **kwargs)

    def start(self, settings=SETTINGS):
        app = Tavrin(self.session, BINARY, settings=settings).start()
        self.addCleanup(app.stop)
        app.wait_loaded("main")
        app.wait_loaded("overlay")
        return app

    def show_name(self):
        return show_name(self.session, NAME, self.addCleanup)

    def overlay_stage(self, app):
        return (app.invoke("overlay_state", label="overlay")["value"] or {}).get("stage")

    def captures_started(self, app):
        return sum(1 for line in app.log_lines() if line["message"].startswith("username capture started"))

    def capture_again(self, app, accepted_before):
        """Presses the capture shortcut once the program takes a press again, and waits until
        it did: a press less than 0.7 s after the one it last accepted is refused without a
        word, and the overlay then stays where it was. `accepted_before` is when the last
        accepted press was seen (time.monotonic()), or None; returns when this one was seen."""
        if accepted_before is not None:
            time.sleep(max(0.0, accepted_before + 0.8 - time.monotonic()))
        started = self.captures_started(app)
        self.run_x("xdotool", "key", "ctrl+shift+x")
        wait_until(lambda: self.captures_started(app) > started, 10, step=0.1, what="the capture press to be taken")
        return time.monotonic()

    def test_capture_shortcut_reads_the_name_and_copy_puts_it_on_the_clipboard(self):
        app = self.start()
        x, y = self.show_name()
        self.run_x("xdotool", "mousemove", str(x), str(y))
        self.run_x("xdotool", "key", "ctrl+shift+x")
        # X11 reports a window's place once the window manager has configured it, a moment
        # after it maps.
        wait_until(lambda: (g := app.geometry("overlay"))["visible"] and g["x"] == (1920 - 416) // 2, 10,
                   what="the overlay at the top centre")
        wait_until(lambda: self.overlay_stage(app) in ("done", "error"), 60, step=0.1, what="the capture")
        state = app.invoke("overlay_state", label="overlay")["value"]
        self.assertEqual(state["stage"], "done", state)
        self.assertEqual(state["candidate"]["username"], NAME)
        # The reading ran the inference runtime, whose telemetry client would have left its
        # device id and queue of events in the user's cache folder by now.
        for cache in (os.path.join(app.folders["home"], ".cache"), app.folders["cache"]):
            self.assertFalse(os.path.exists(os.path.join(cache, "Microsoft")), cache)
        shot = os.path.join(self.session.root, "overlay-done.png")
        self.run_x("/usr/bin/import", "-window", "root", shot)

        self.run_x("xdotool", "key", "ctrl+shift+c")
        wait_until(lambda: self.run_x("xclip", "-o", "-selection", "clipboard").stdout == NAME, 10,
                   what="the name on the clipboard")

        self.run_x("xdotool", "key", "Escape")
        wait_until(lambda: not app.geometry("overlay")["visible"], 10, what="the overlay to hide")

    def test_the_widget_keys_are_held_only_while_the_overlay_is_up(self):
        app = self.start()

        def overlay_up():
            self.run_x("xdotool", "key", "ctrl+shift+x")
            wait_until(lambda: app.geometry("overlay")["visible"], 10, what="the overlay")

        def closed_with_escape():
            self.run_x("xdotool", "key", "Escape")
            wait_until(lambda: not app.geometry("overlay")["visible"], 10, what="the overlay to hide")

        # (step, what it does, whether another program may then take each combination):
        # the capture key always belongs to Tavrin, the keys of the global bindings only
        # while the overlay is up.
        hidden = {"Escape": True, "ctrl+shift+x": False, "ctrl+shift+c": True, "ctrl+shift+r": True}
        up = {"Escape": False, "ctrl+shift+x": False, "ctrl+shift+c": False, "ctrl+shift+r": False}
        steps = [("after start", lambda: None, hidden), ("overlay up", overlay_up, up),
                 ("closed with Escape", closed_with_escape, hidden)]
        for step, act, free in steps:
            act()
            for combo, expected in free.items():
                with self.subTest(step=step, combo=combo):
                    grabber = subprocess.Popen([GRAB_HELPER, combo], env=self.session.env, stdin=subprocess.PIPE,
                                               stdout=subprocess.PIPE, text=True)
                    answer = grabber.stdout.readline().strip()
                    grabber.stdin.close()
                    grabber.wait(5)
                    self.assertEqual(answer, "grabbed" if expected else "refused")

    def test_the_copy_keys_reach_the_window_in_front_while_the_overlay_is_hidden(self):
        app = self.start()
        helper = subprocess.Popen([GRAB_HELPER, "--window", "Terminal"], env=self.session.env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (helper.stdin.close(), helper.wait(5), helper.stdout.close()))
        presses = queue.Queue()
        window = helper.stdout.readline().strip()
        threading.Thread(target=lambda: [presses.put(line.strip()) for line in helper.stdout], daemon=True).start()
        self.run_x("xdotool", "windowactivate", "--sync", window)
        self.assertFalse(app.geometry("overlay")["visible"])
        for combo in ("ctrl+shift+c", "ctrl+shift+r"):
            with self.subTest(combo=combo):
                self.run_x("xdotool", "key", combo)
                seen = []
                deadline = time.monotonic() + 5
                while ("press " + combo) not in seen and time.monotonic() < deadline:
                    try:
                        seen.append(presses.get(timeout=0.2))
                    except queue.Empty:
                        pass
                self.assertIn("press " + combo, seen)

    def test_a_capture_over_tavrins_own_window_reads_and_stores_nothing(self):
        app = self.start()
        main = wait_until(lambda: (g := app.geometry("main"))["visible"] and g, 10, what="the main window")
        # A player's name on the dashboard, under the cursor, as in a list of players.
        app.eval("const name = document.createElement('div'); name.textContent = %s;"
                 " name.style.cssText = 'position:fixed;inset:0;display:grid;place-items:center;z-index:2147483647;"
                 "background:#fff;color:#000;font:28px \"DejaVu Sans\"';"
                 " document.body.append(name); return true;" % json.dumps(NAME))
        time.sleep(0.5)
        self.run_x("xdotool", "mousemove", str(main["x"] + main["width"] // 2), str(main["y"] + main["height"] // 2))
        self.run_x("xdotool", "key", "ctrl+shift+x")
        wait_until(lambda: self.overlay_stage(app) in ("done", "error"), 60, step=0.1, what="the capture")
        state = app.invoke("overlay_state", label="overlay")["value"]
        self.assertEqual(state, {"stage": "error", "message": "Tavrin doesn't read its own windows."})
        self.assertEqual(app.invoke("history")["value"], [])
        self.assertFalse(os.path.exists(os.path.join(app.folders["config"], "app.tavrin.desk", "history.json")))
        notices = [line["message"] for line in app.log_lines() if line["target"] == "notice"]
        self.assertIn("Couldn't read a username: Tavrin doesn't read its own windows.", notices)

    def test_a_name_without_an_account_is_told_from_a_platform_out_of_reach(self):
        network = FakeNetwork(os.path.join(self.session.root, "lookup-network"))
        self.addCleanup(network.stop)
        app = Tavrin(self.session, BINARY, settings=sample_settings(verifyWithRoblox=True), network=network.file)
        app.start()
        self.addCleanup(app.stop)
        app.wait_loaded("overlay")
        x, y = self.show_name()
        self.run_x("xdotool", "mousemove", str(x), str(y))
        unreachable = {"status": 503, "body": "{}"}
        # (what the directory does, its routes, what the card is told); an answer of "no
        # account" is cached, a failure is not, so the failure comes first.
        steps = [("out of reach", [("users.roproxy.com", unreachable), ("users.roblox.com", unreachable)], "unreachable"),
                 ("no such account", [("users.roproxy.com", {"directory": []})], "noAccount")]
        accepted = None
        for step, routes, lookup in steps:
            with self.subTest(step):
                for host, reply in routes:
                    network.platform.route(host, "POST", "/v1/usernames/users", reply)
                accepted = self.capture_again(app, accepted)
                state = wait_until(lambda: (s := app.invoke("overlay_state", label="overlay")["value"] or {})
                                   .get("lookup") == lookup and s, 30, step=0.1,
                                   what=lambda: f"the look-up {lookup}: {app.invoke('overlay_state', label='overlay')}")
                self.assertEqual((state["stage"], state["candidate"]["username"], state["user"]), ("done", NAME, None))

    def test_a_held_key_is_one_capture(self):
        app = self.start()
        self.run_x("xdotool", "keydown", "ctrl+shift+x", "sleep", "1.5", "keyup", "ctrl+shift+x")
        wait_until(lambda: self.captures_started(app) >= 1, 10, what="a capture")
        time.sleep(0.5)
        self.assertEqual(self.captures_started(app), 1)

    def test_a_combination_held_by_another_program_is_a_conflict(self):
        app = self.start()
        grabber = subprocess.Popen([GRAB_HELPER, "ctrl+alt+k"], env=self.session.env, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (grabber.stdin.close(), grabber.wait(5)))
        self.assertEqual(grabber.stdout.readline().strip(), "grabbed")
        path = os.path.join(app.folders["config"], "app.tavrin.desk", "keybinds.json")
        before = open(path).read() if os.path.exists(path) else None
        reply = app.invoke("save_capture_keybind", {"id": "capture-default", "combo": "Ctrl+Alt+K"})
        self.assertTrue(reply["ok"], reply)
        self.assertTrue(reply["value"]["conflict"])
        self.assertEqual(reply["value"]["keybinds"]["capture"][0]["combo"], "CommandOrControl+Shift+X")
        after = open(path).read() if os.path.exists(path) else None
        if before is not None:
            self.assertEqual(after, before)
        else:
            self.assertEqual(json.loads(after)["capture"][0]["combo"], "CommandOrControl+Shift+X")
        # The previous shortcut still works.
        self.run_x("xdotool", "key", "ctrl+shift+x")
        wait_until(lambda: self.captures_started(app) >= 1, 10, what="a capture with the old shortcut")

    def test_capture_off_releases_every_grab_and_hides_the_overlay(self):
        app = self.start()
        self.run_x("xdotool", "key", "ctrl+shift+x")
        wait_until(lambda: app.geometry("overlay")["visible"], 10, what="the overlay")
        off = json.loads(json.dumps(SETTINGS))
        off["behaviour"]["captureEnabled"] = False
        self.assertTrue(app.invoke("update_settings", {"settings": off})["ok"])
        wait_until(lambda: not app.geometry("overlay")["visible"], 10, what="the overlay to hide")
        # Every grab is gone: another program may take each default combination.
        for combo in ("ctrl+shift+x", "Escape", "ctrl+shift+c", "ctrl+shift+r"):
            grabber = subprocess.Popen([GRAB_HELPER, combo], env=self.session.env, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, text=True)
            self.assertEqual(grabber.stdout.readline().strip(), "grabbed", combo)
            grabber.stdin.close()
            grabber.wait(5)

    def window_of(self, program, window_class):
        """A window of the given class, mapped by a process running `program`; its id."""
        helper = subprocess.Popen([program, "--window", window_class], env=self.session.env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (helper.stdin.close(), helper.wait(5), helper.stdout.close()))
        return helper.stdout.readline().strip()

    def test_the_overlay_is_concealed_while_another_application_is_in_front(self):
        app = self.start()
        self.assertFalse(app.invoke("snapshot")["value"]["robloxRunning"])
        # The game client as it appears here: by its window's class, or (inside its
        # flatpak) by its program's name or its application id.
        sober = os.path.join(tempfile.mkdtemp(dir=self.session.root), "sober")
        shutil.copy(GRAB_HELPER, sober)
        clients = [("window class RobloxPlayerBeta", GRAB_HELPER, "RobloxPlayerBeta", False),
                   ("program sober", sober, "Helper", True),
                   ("application id org.vinegarhq.Sober", GRAB_HELPER, "org.vinegarhq.Sober", False)]
        other_window = self.window_of(GRAB_HELPER, "Browser")
        for name, program, window_class, is_game_process in clients:
            with self.subTest(name):
                game_window = self.window_of(program, window_class)
                self.run_x("xdotool", "windowactivate", "--sync", game_window)
                self.run_x("xdotool", "key", "ctrl+shift+x")
                wait_until(lambda: app.geometry("overlay")["visible"], 10, what="the overlay")
                self.run_x("xdotool", "windowactivate", "--sync", game_window)
                time.sleep(0.4)
                self.assertFalse(app.invoke("concealed", label="overlay")["value"])
                self.run_x("xdotool", "windowactivate", "--sync", other_window)
                # Two ticks of 300 ms at most; the bound leaves room for a loaded machine.
                wait_until(lambda: app.invoke("concealed", label="overlay")["value"], 3, what="concealed")
                self.run_x("xdotool", "windowactivate", "--sync", game_window)
                wait_until(lambda: not app.invoke("concealed", label="overlay")["value"], 5, what="shown again")
                if is_game_process:
                    # An earlier answer is kept for 4 s; the bound leaves room for a loaded machine.
                    wait_until(lambda: app.invoke("snapshot")["value"]["robloxRunning"], 8, step=0.2,
                               what="robloxRunning")

    @staticmethod
    def web_processes(app):
        def name(pid):
            try:
                with open(f"/proc/{pid}/comm") as f:
                    return f.read().strip()
            except OSError:
                return ""
        return sorted(pid for pid in app.descendants() if name(pid).startswith("WebKitWebProces"))

    def answers(self, app, label, body):
        """The page's answer to a script once it answers again, as after its process ended."""
        def attempt():
            try:
                return {"value": app.eval(body, label, timeout=5)}
            except (RuntimeError, TimeoutError, OSError):
                return None
        return wait_until(attempt, 30, step=0.2, what=f"page {label} to answer")["value"]

    def test_the_pages_come_back_when_their_web_process_ends(self):
        app = self.start()
        app.wait_loaded("panel")
        before = self.web_processes(app)
        self.assertEqual(len(before), 1, "the three pages share one web process")
        # The main page at an address of its own, and the overlay up, when the process ends.
        start = app.eval("return location.href;")
        somewhere = start.split("?")[0] + "?at=somewhere"
        app.eval("setTimeout(() => { location.href = %s; }, 0); return true;" % json.dumps(somewhere))
        wait_until(lambda: self.answers(app, "main", "return location.href;") == somewhere, 20, what="the new address")
        x, y = self.show_name()
        self.run_x("xdotool", "mousemove", str(x), str(y))
        self.run_x("xdotool", "key", "ctrl+shift+x")
        wait_until(lambda: app.geometry("overlay")["visible"], 10, what="the overlay")
        wait_until(lambda: self.overlay_stage(app) in ("done", "error"), 60, step=0.1, what="the capture")

        os.kill(before[0], signal.SIGKILL)
        wait_until(lambda: not app.geometry("overlay")["visible"], 10, what="the overlay to hide")
        after = wait_until(lambda: (p := self.web_processes(app)) and p != before and p, 30, what="a new web process")
        self.assertEqual(len(after), 1, "the pages share one web process again")
        # The main page where it was; each page drawn and answered by the native side.
        wait_until(lambda: self.answers(app, "main", "return location.href;") == somewhere, 30,
                   what=lambda: f"the main page at {somewhere}, not {self.answers(app, 'main', 'return location.href;')}")
        for label, command in (("main", "history"), ("overlay", "overlay_state"), ("panel", "hide_panel")):
            with self.subTest(label):
                wait_until(lambda: self.answers(app, label, "return document.getElementById('root')?.childElementCount > 0;"),
                           30, what=f"page {label} drawn")
                self.assertTrue(app.invoke(command, label=label)["ok"])
        self.assertTrue(any(line["level"] == "WARN" and "web process ended" in line["message"]
                            for line in app.log_lines()))

    def test_a_key_recording_that_ends_with_its_page_gives_the_capture_key_back(self):
        app = self.start()
        app.wait_loaded("panel")
        x, y = self.show_name()
        self.run_x("xdotool", "mousemove", str(x), str(y))
        # The key recorder has the shortcuts given back as it starts recording...
        self.assertTrue(app.invoke("pause_shortcuts", {"paused": True})["ok"])
        self.run_x("xdotool", "key", "ctrl+shift+x")
        time.sleep(1)
        self.assertEqual(self.captures_started(app), 0, "the capture key is the recorder's while it records")
        # ...and its page ends with the web process before it could take them back.
        before = self.web_processes(app)
        os.kill(before[0], signal.SIGKILL)
        wait_until(lambda: (p := self.web_processes(app)) and p != before, 30, what="a new web process")
        self.answers(app, "main", "return document.getElementById('root')?.childElementCount > 0;")
        self.run_x("xdotool", "key", "ctrl+shift+x")
        wait_until(lambda: self.captures_started(app) == 1, 10, what="the capture key to capture again")

    def test_pages_whose_web_process_keeps_ending_are_not_reloaded_without_end(self):
        settings = json.loads(json.dumps(SETTINGS))
        settings["behaviour"]["debugLog"] = True  # the pages cannot hand the log over at the end
        app = self.start(settings)
        app.wait_loaded("panel")
        log = os.path.join(app.folders["data"], "app.tavrin.desk", "logs", "lumiro.log")
        reloads = 3  # ends this close together that are still met with a reload
        ended = []
        for end in range(reloads + 1):
            # The process ends once the pages are in: a page that brings it down as it runs.
            for label in ("main", "overlay", "panel"):
                app.wait_loaded(label, timeout=30)
            now = self.web_processes(app)
            self.assertEqual(len(now), 1, f"one web process after {end} ends")
            ended.append(now[0])
            os.kill(now[0], signal.SIGKILL)
            wait_until(lambda: not app.call({"op": "loaded", "label": "main"})["value"], 10, what="the page to end")
        # Each reload started a new web process within a second or so; after the last end
        # none comes, and the program says why.
        def errors():
            with open(log) as f:
                return [line for line in f if "keeps ending" in line]
        wait_until(errors, 10, what="the error about the web process")
        time.sleep(3)
        self.assertEqual([p for p in self.web_processes(app) if p not in ended], [], "no page loaded again")
        self.assertEqual(sorted(line.split("\t")[1] for line in errors()), ["ERROR"] * 3, errors())
        self.assertIsNone(app.process.poll(), "the program runs on")
        self.assertFalse(app.call({"op": "loaded", "label": "main"})["value"])

    def test_the_tray_icon_opens_the_panel_beside_the_click(self):
        app = self.start()
        self.watcher.activate(1800, 1050)
        wait_until(lambda: app.geometry("panel")["visible"], 10, what="the panel")
        # The item protocol gives the click's point, not the icon's rectangle: the panel is
        # centred on the point and opens above it (the point is in the lower half), its
        # bottom edge 2 above the click whatever height its page gave it.
        wait_until(lambda: (lambda g: (g["x"], g["y"] + g["height"]))(app.geometry("panel")) == (1800 - 110, 1050 - 2),
                   5, what=lambda: f"the panel beside the click: {app.geometry('panel')}")

    def test_windows_are_placed_at_the_scale_gtk_draws_them(self):
        settings = json.loads(json.dumps(SETTINGS))
        app = Tavrin(self.session, BINARY, settings=settings, env={"GDK_SCALE": "2"}).start()
        self.addCleanup(app.stop)
        app.wait_loaded("main")
        app.wait_loaded("overlay")
        with self.subTest(snapshot="displays"):
            displays = app.invoke("snapshot")["value"]["displays"]
            self.assertEqual([d["scaleFactor"] for d in displays], [2])
        # Physical pixels: the overlay is 416 x 112 logical, so 832 wide, 24 logical pixels
        # (48) from the edges it keeps a margin to; its page may change its height.
        cases = [
            ("topCenter", lambda g: g["x"] == (1920 - 832) // 2),
            ("bottomRight", lambda g: g["x"] == 1920 - 832 - 48 and g["y"] + g["height"] == 1080 - 48),
        ]
        accepted = None
        for position, placed in cases:
            with self.subTest(overlay=position):
                settings["behaviour"]["overlayPosition"] = position
                self.assertTrue(app.invoke("update_settings", {"settings": settings})["ok"])
                accepted = self.capture_again(app, accepted)
                geometry = wait_until(lambda: (g := app.geometry("overlay"))["visible"] and placed(g) and g, 20,
                                      what=lambda: f"the overlay at {position}: {app.geometry('overlay')}")
                self.assertEqual(geometry["width"], 832)
                self.run_x("xdotool", "key", "Escape")
                wait_until(lambda: not app.geometry("overlay")["visible"], 10, what="the overlay to hide")
        with self.subTest(panel="above the click"):
            # The click at (1800, 1050) is (900, 525) logical: the panel (220 wide) opens
            # above it, pulled in to 8 from the right edge of the 960-wide display.
            self.watcher.activate(1800, 1050)
            wait_until(lambda: (lambda g: (g["visible"], g["x"], g["y"] + g["height"]))(app.geometry("panel")) ==
                       (True, 2 * (960 - 220 - 8), 2 * (525 - 2)), 30,
                       what=lambda: f"the panel beside the click: {app.geometry('panel')}")

    def test_snapshot_reports_the_game_client_once_it_runs(self):
        app = self.start()
        self.assertFalse(app.invoke("snapshot")["value"]["robloxRunning"])
        folder = tempfile.mkdtemp(dir=self.session.root)
        client = os.path.join(folder, "RobloxPlayerBeta")
        shutil.copy("/bin/sleep", client)
        process = subprocess.Popen([client, "30"])
        self.addCleanup(lambda: (process.kill(), process.wait()))
        # The earlier answer is kept for 4 s; the bound leaves room for a loaded machine.
        wait_until(lambda: app.invoke("snapshot")["value"]["robloxRunning"], 8, step=0.2, what="robloxRunning")
        # The control socket's answer does not keep key order: read the keys in the page.
        keys = app.eval("return Object.keys(await window.__TAVRIN__.invoke('snapshot', {}));")
        self.assertEqual(keys, ["settings", "keybinds", "displays", "recognizerReady", "screenAccess",
                                          "robloxRunning", "presence", "version", "keybindPlatform"])
        # The platform whose capture bindings are registered, which the Keybinds page shows.
        self.assertEqual(app.invoke("snapshot")["value"]["keybindPlatform"], "windows")


if __name__ == "__main__":
    unittest.main(verbosity=2)
