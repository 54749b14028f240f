"""End-to-end tests of the desktop shell: the real program under Xvfb, driving its
pages through the test build's control socket."""

import fcntl
import json
import os
import pwd
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from desktop_session import DesktopSession, Tavrin, default_binary, wait_until  # noqa: E402
from discord_peer import DiscordPeer  # noqa: E402

BINARY = default_binary()

# Fires `count` calls without waiting, cycling through commands answered on the main
# thread, on the blocking pool and not at all (an unknown name, unique per call, whose
# rejection text says which call it answers). Counts how often each call settled.
BURST = """
const names = ["diagnostic_log", "history", "overlay_state", "snapshot", null];
const settled = new Array(%d).fill(0);
const misrouted = [];
await Promise.all(settled.map((_, i) => {
  const name = names[i %% names.length] ?? `no_such_command_${i}`;
  const done = () => { settled[i]++; };
  return window.__TAVRIN__.invoke(name).then(done, (error) => {
    done();
    if (name.startsWith("no_such_command_") && error !== `Command ${name} not found`) misrouted.push([name, error]);
  });
}));
await new Promise((r) => setTimeout(r, 50));
return {once: settled.filter((n) => n === 1).length, misrouted};
"""


def has_gpu():
    return os.path.isdir("/dev/dri") and any(name.startswith("renderD") for name in os.listdir("/dev/dri"))


def thread_stacks(pid):
    """Every thread's stack of a running process, to tell a hang from a slow machine."""
    if shutil.which("gdb") is None:
        return "(no gdb)"
    try:
        return subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt 30"],
                              capture_output=True, text=True, timeout=90).stdout
    except (OSError, subprocess.TimeoutExpired) as error:
        return f"(gdb: {error})"


def thread_names(pid):
    """Names of every thread of a process and of the processes it started."""
    names, pending = [], [pid]
    while pending:
        current = pending.pop()
        for tid in os.listdir(f"/proc/{current}/task"):
            try:
                with open(f"/proc/{current}/task/{tid}/comm") as f:
                    names.append(f.read().strip())
                with open(f"/proc/{current}/task/{tid}/children") as f:
                    pending.extend(int(child) for child in f.read().split())
            except OSError:  # the thread ended meanwhile
                pass
    return names


def read_xwd(path):
    """Width, height, bytes per line and the pixel bytes (B, G, R, X) of an xwd dump."""
    with open(path, "rb") as f:
        data = f.read()
    header = struct.unpack(">25I", data[:100])
    header_size, width, height, bytes_per_line, ncolors = header[0], header[4], header[5], header[12], header[19]
    pixels = data[header_size + ncolors * 12:]
    return width, height, bytes_per_line, pixels


def instance_folder(runtime_folder):
    return os.path.join(runtime_folder, "app.tavrin.desk")


class HangingUpInstance:
    """Holds the instance lock and socket as a running Tavrin does, but hangs up on every
    launch without taking it."""

    def __init__(self, runtime_folder):
        folder = instance_folder(runtime_folder)
        os.makedirs(folder, mode=0o700, exist_ok=True)
        self.lock = open(os.path.join(folder, "instance.lock"), "w")
        fcntl.flock(self.lock, fcntl.LOCK_EX)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(os.path.join(folder, "instance.sock"))
        self.listener.listen(4)
        self.thread = threading.Thread(target=self._hang_up, daemon=True)
        self.thread.start()

    def _hang_up(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            connection.close()

    def close(self):
        self.listener.shutdown(socket.SHUT_RDWR)
        self.listener.close()
        self.thread.join(5)
        self.lock.close()


def spare_uid():
    """A user id no account has, so that /tmp/app.tavrin.desk-<uid> is this test's alone."""
    uid = 60000 + os.getpid() % 4000
    while True:
        try:
            pwd.getpwuid(uid)
        except KeyError:
            return uid
        uid += 1


class ShellTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = DesktopSession()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def start(self, *args, settings=None):
        app = Tavrin(self.session, BINARY, settings=settings).start(*args)
        self.addCleanup(app.stop)
        app.wait_loaded("main")
        return app

    def test_main_window_maps_centred_and_shows_the_page(self):
        app = self.start()
        geometry = wait_until(lambda: (g := app.geometry()) and g["visible"] and g, 10, what="the main window")
        self.assertEqual((geometry["width"], geometry["height"]), (960, 660))
        self.assertEqual((geometry["x"], geometry["y"]), ((1920 - 960) // 2, (1080 - 660) // 2))
        # Paint the page in a colour nothing else uses, then read the screen.
        app.eval("const cover = document.createElement('div');"
                 "cover.setAttribute('style', 'position:fixed;inset:0;z-index:2147483647;background:rgb(255,0,255)');"
                 "document.body.appendChild(cover);"
                 "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
                 "await new Promise(r => setTimeout(r, 200));")
        shot = os.path.join(self.session.root, "screen.xwd")
        subprocess.run(["xwd", "-root", "-silent", "-out", shot], env=self.session.env, check=True, timeout=20)
        width, height, stride, pixels = read_xwd(shot)
        cx, cy = geometry["x"] + 480, geometry["y"] + 330
        b, g, r = pixels[cy * stride + cx * 4: cy * stride + cx * 4 + 3]
        self.assertEqual((r, g, b), (255, 0, 255))
        outside = pixels[10 * stride + 10 * 4: 10 * stride + 10 * 4 + 3]
        self.assertNotEqual(tuple(outside), (255, 0, 255))

    @unittest.skipIf(has_gpu(), "this machine has a GPU: the pages composite through it")
    def test_without_a_gpu_the_pages_paint_without_opengl(self):
        # Mesa's software OpenGL would composite every frame on the processor.
        app = self.start()
        wait_until(lambda: app.geometry()["visible"], 10, what="the main window")
        app.eval("await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
                 "await new Promise(r => setTimeout(r, 300));")
        self.assertEqual([name for name in thread_names(app.process.pid) if name.startswith(("llvmpipe", "SkiaGPU"))],
                         [])

    def test_commands_answer_with_the_exact_texts(self):
        app = self.start()
        snapshot = app.invoke("snapshot")
        self.assertTrue(snapshot["ok"], snapshot)
        self.assertEqual(snapshot["value"]["version"], "1.0.2")
        self.assertEqual(app.invoke("Snapshot"), {"ok": False, "error": "Command Snapshot not found"})
        self.assertEqual(app.invoke("label_capture_keybind", {"id": "kb_1", "platform": "any"}),
                         {"ok": False, "error": "invalid args `name` for command `label_capture_keybind`: command "
                                                "label_capture_keybind missing required key name"})
        self.assertEqual(app.invoke("resize_panel", {"height": "200"}),
                         {"ok": False, "error": "invalid args `height` for command `resize_panel`: invalid type: "
                                                "string \"200\", expected a number"})
        lines = app.log_lines()
        self.assertTrue(any(line["message"] == "Tavrin starting version=1.0.2" and line["level"] == "INFO"
                            and line["target"] == "jix_lumiro_lib" for line in lines), lines)

    def test_windows_are_held_to_their_permissions(self):
        app = self.start()
        # Set-up creates the tray panel (hidden) with the other windows.
        app.wait_loaded("panel")
        refused = app.invoke("plugin:clipboard-manager|write_text", {"text": "x"}, label="panel")
        self.assertEqual(refused, {"ok": False, "error": "clipboard-manager|write_text not allowed in window `panel`"})
        refused = app.invoke("plugin:http|fetch", {"request": {"method": "GET", "url": "https://api.tavrin.app/x",
                                                               "headers": []}}, label="panel")
        self.assertEqual(refused, {"ok": False, "error": "http|fetch not allowed in window `panel`"})
        # The program's own commands are open to every window.
        self.assertTrue(app.invoke("diagnostic_log", label="panel")["ok"])
        for url in ("http://example.org/", "mailto:someone@example.org", "file:///etc/passwd"):
            self.assertEqual(app.invoke("plugin:opener|open_url", {"url": url}),
                             {"ok": False, "error": f"url `{url}` is outside the scope of opener|open_url in window `main`"})
        outside = app.invoke("plugin:http|fetch", {"request": {"method": "GET", "url": "https://example.org/",
                                                               "headers": []}})
        self.assertFalse(outside["ok"])
        self.assertTrue(app.invoke("plugin:http|fetch", {"request": {"method": "GET", "url": "https://api.tavrin.app/v1",
                                                                     "headers": []}})["ok"])
        self.assertEqual(app.invoke("plugin:window|set_focus"), {"ok": False, "error": "window|set_focus not allowed in window `main`"})
        self.assertTrue(app.invoke("plugin:window|is_maximized")["ok"])

    def test_pages_send_only_their_own_events_to_the_windows_they_speak_to(self):
        app = self.start()
        for label in ("main", "overlay", "panel"):
            app.wait_loaded(label)
        watched = ["deep-link://new-url", "jix://open-player", "lumiro://overlay-state", "lumiro://history",
                   "jix://conceal", "tavrin://channel/x-1", "window://focus-changed"]
        for label in ("main", "overlay", "panel"):
            app.eval("window.__heard = []; for (const name of %s) await window.__TAVRIN__.listen(name, "
                     "e => window.__heard.push([e.event, e.payload]));" % json.dumps(watched), label)
        # (window that sends, event, window it is sent to); each is refused but the last.
        forged = [("panel", "deep-link://new-url", "main", ["jix://auth?ticket=FORGED"]),
                  ("overlay", "deep-link://new-url", "main", ["jix://auth?ticket=FORGED"]),
                  ("main", "lumiro://overlay-state", "overlay", {"stage": "idle"}),
                  ("main", "jix://conceal", "overlay", True),
                  ("overlay", "lumiro://history", "main", []),
                  ("overlay", "tavrin://channel/x-1", "main", {"event": "installing"}),
                  ("panel", "window://focus-changed", "main", True),
                  ("overlay", "jix://open-player", "panel", {"username": "x", "id": 1}),
                  ("panel", "jix://open-player", "main", {"username": "x", "id": 1})]
        for sender, event, target, payload in forged:
            with self.subTest(sender=sender, event=event, target=target):
                answer = app.invoke("plugin:event|emit_to", {"target": target, "event": event, "payload": payload},
                                    label=sender)
                self.assertEqual(answer, {"ok": False, "error": f"event `{event}` may not be sent from window "
                                                                f"`{sender}` to window `{target}`"})
        for sender, event in (("panel", "deep-link://new-url"), ("main", "lumiro://history"), ("main", "jix://open-player")):
            answer = app.invoke("plugin:event|emit", {"event": event, "payload": None}, label=sender)
            self.assertEqual(answer, {"ok": False, "error": f"event `{event}` may not be sent from window `{sender}`"})
        # The one event the pages speak among themselves: the overlay opens a player in the main window.
        opened = {"username": "Tavish_Quorn42", "id": 42}
        self.assertEqual(app.invoke("plugin:event|emit_to", {"target": "main", "event": "jix://open-player",
                                                             "payload": opened}, label="overlay"),
                         {"ok": True, "value": None})
        wait_until(lambda: app.eval("return window.__heard.some(([e]) => e === 'jix://open-player');"), 10,
                   what="the player to open")
        heard = {label: [e for e in app.eval("return window.__heard;", label) if e[0] != "window://focus-changed"]
                 for label in ("main", "overlay", "panel")}
        self.assertEqual(heard["main"], [["jix://open-player", opened]])
        self.assertEqual(heard["panel"], [])
        self.assertNotIn("deep-link://new-url", [e for e, _ in heard["overlay"]])
        self.assertEqual(app.invoke("plugin:deep-link|get_current"), {"ok": True, "value": None})

    def test_a_deeply_nested_page_message_is_refused_and_the_program_keeps_running(self):
        app = self.start()
        # Posted straight to the message handler, past the bridge: a settings value and an
        # event payload nested 100,000 levels deep (200 KB).
        answers = app.eval("""
            const deep = '['.repeat(100000) + ']'.repeat(100000);
            const post = (text) => window.webkit.messageHandlers.tavrin.postMessage(text).then(JSON.parse);
            return [await post('{"cmd":"update_settings","args":{"settings":' + deep + '}}'),
                    await post('{"cmd":"plugin:event|emit_to","args":{"target":"main","event":"e","payload":' + deep + '}}'),
                    await post('{"cmd":"history","args":{"x":' + '['.repeat(128) + ']'.repeat(128) + '}}')];
        """)
        refused = {"ok": False, "error": "malformed call: nesting deeper than 128 levels"}
        self.assertEqual(answers, [refused, refused, refused])
        self.assertIsNone(app.process.poll())
        self.assertTrue(app.invoke("snapshot")["ok"])
        # Nesting a page has a use for still passes.
        self.assertTrue(app.invoke("history", {"x": [[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]})["ok"])

    def test_the_policy_blocks_inline_scripts_but_not_inline_styles(self):
        app = self.start()
        result = app.eval("""
            const script = document.createElement('script');
            script.textContent = 'window.__inlineRan = true';
            document.body.appendChild(script);
            const box = document.createElement('div');
            box.setAttribute('style', 'width: 123px; height: 5px');
            document.body.appendChild(box);
            await new Promise(r => setTimeout(r, 100));
            return {script: window.__inlineRan === true, width: getComputedStyle(box).width,
                    secure: window.isSecureContext, uuid: typeof crypto.randomUUID()};
        """)
        self.assertEqual(result, {"script": False, "width": "123px", "secure": True, "uuid": "string"})

    def test_pages_cannot_navigate_away_or_open_windows(self):
        app = self.start()
        result = app.eval("""
            const opened = window.open('https://example.org/', '_blank');
            location.href = 'https://example.org/';
            await new Promise(r => setTimeout(r, 300));
            return {opened: opened === null, href: location.href};
        """)
        self.assertTrue(result["opened"], result)
        self.assertTrue(result["href"].startswith("tavrin://app/"), result)

    def test_a_second_launch_hands_over_its_links_and_exits(self):
        app = self.start()
        app.eval("window.__links = []; await window.__TAVRIN__.listen('deep-link://new-url', e => window.__links.push(e.payload));")
        self.assertEqual(app.launch_again("jix://auth?ticket=x"), 0)
        links = wait_until(lambda: app.eval("return window.__links;"), 10, what="the deep-link event")
        time.sleep(0.3)
        self.assertEqual(app.eval("return window.__links;"), [["jix://auth?ticket=x"]])
        self.assertEqual(app.invoke("plugin:deep-link|get_current"), {"ok": True, "value": ["jix://auth?ticket=x"]})

        self.assertEqual(app.launch_again("/usr/bin/tavrin", "jix://one", "https://not-ours.example", "jix://two"), 0)
        wait_until(lambda: len(app.eval("return window.__links;")) == 3, 10, what="two more events")
        self.assertEqual(app.eval("return window.__links;"), [["jix://auth?ticket=x"], ["jix://one"], ["jix://two"]])
        self.assertIsNone(app.process.poll())

    def test_idle_connections_do_not_hold_up_a_second_launch(self):
        app = self.start()
        app.eval("window.__links = []; await window.__TAVRIN__.listen('deep-link://new-url', e => window.__links.push(e.payload));")
        # As many as the socket's backlog holds besides the launch: served one after the
        # other they would outlast any launch's patience, however slowly it starts.
        idle = []
        for _ in range(8):
            connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            connection.connect(os.path.join(instance_folder(app.folders["runtime"]), "instance.sock"))
            self.addCleanup(connection.close)
            idle.append(connection)
        # One more that has sent half a length and stalls.
        idle[-1].sendall(b"\x00\x00")
        self.assertEqual(app.launch_again("jix://auth?ticket=past-the-idle-ones"), 0)
        wait_until(lambda: app.eval("return window.__links;"), 10, what="the deep-link event")
        self.assertEqual(app.eval("return window.__links;"), [["jix://auth?ticket=past-the-idle-ones"]])

    def test_failed_starts_say_why_on_standard_error(self):
        # Each case: how to prepare (given a scratch folder, returns the command's prefix
        # and environment) and the one line the program must print before it ends.
        uid = spare_uid()
        as_spare_user = ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups", "--"]
        without_display = {k: v for k, v in self.session.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        without_runtime_folder = {k: v for k, v in without_display.items() if k != "XDG_RUNTIME_DIR"}

        def no_display(scratch):
            env = dict(Tavrin(self.session, BINARY).env)
            env.pop("DISPLAY")
            return [], env

        def instance_hangs_up(scratch):
            app = Tavrin(self.session, BINARY)
            instance = HangingUpInstance(app.folders["runtime"])
            self.addCleanup(instance.close)
            return [], app.env

        # Without XDG_RUNTIME_DIR the instance folder lies in the user's cache folder.
        def cache_folder_made(mode, owner, symlink=False):
            def prepare(scratch):
                os.chmod(self.session.root, 0o711)
                os.chmod(scratch, 0o755)
                cache = os.path.join(scratch, "cache")
                os.mkdir(cache, 0o700)
                os.chown(cache, uid, uid)
                folder = os.path.join(cache, "app.tavrin.desk")
                target = os.path.join(scratch, "target") if symlink else folder
                os.mkdir(target)
                os.chmod(target, mode)
                os.chown(target, owner, owner)
                if symlink:
                    os.symlink(target, folder)
                return as_spare_user, dict(without_runtime_folder, XDG_CACHE_HOME=cache)
            return prepare

        def folder_named(scratch):
            return f"failed to start Tavrin: the instance folder {scratch}/cache/app.tavrin.desk"

        cases = [
            ("no display", no_display, lambda _: "failed to start Tavrin: no X11 display to open windows on"),
            ("the running instance hangs up", instance_hangs_up,
             lambda _: "failed to start Tavrin: Tavrin is already running but did not take this launch"),
            ("cache folder of another user", cache_folder_made(0o700, 0),
             lambda scratch: f"{folder_named(scratch)} belongs to another user (uid 0); remove it or set XDG_RUNTIME_DIR"),
            ("cache folder a symbolic link", cache_folder_made(0o700, uid, symlink=True),
             lambda scratch: f"{folder_named(scratch)} is a symbolic link; remove it"),
            # Controls: a folder of ours passes (one open to others is closed); the start then
            # fails further on.
            ("cache folder of ours and closed", cache_folder_made(0o700, uid),
             lambda _: "failed to start Tavrin: no X11 display to open windows on"),
            ("cache folder of ours open to others", cache_folder_made(0o755, uid),
             lambda _: "failed to start Tavrin: no X11 display to open windows on"),
        ]
        for name, prepare, line in cases:
            with self.subTest(name):
                scratch = tempfile.mkdtemp(dir=self.session.root)
                prefix, env = prepare(scratch)
                ended = subprocess.run([*prefix, BINARY, "jix://auth?ticket=x"], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=20)
                self.assertEqual(ended.returncode, 101, ended.stderr)
                said = [said for said in ended.stderr.splitlines() if said.startswith("failed to start Tavrin")]
                self.assertEqual(said, [line(scratch)], ended.stderr)
                if name == "cache folder of ours open to others":
                    self.assertEqual(os.stat(os.path.join(scratch, "cache", "app.tavrin.desk")).st_mode & 0o777, 0o700)

    def test_another_users_tmp_folder_does_not_keep_the_program_from_starting(self):
        # Another user (uid 65534) made the fixed-name folder /tmp/app.tavrin.desk-<uid> before
        # the first start. The program runs as a user of its own, without XDG_RUNTIME_DIR and
        # without a session bus; the web engine's sandbox needs a session of its own for
        # such a user, so it is off here.
        uid = spare_uid()
        squatted = f"/tmp/app.tavrin.desk-{uid}"
        os.mkdir(squatted, 0o700)
        self.addCleanup(shutil.rmtree, squatted, True)
        os.chown(squatted, 65534, 65534)
        as_spare_user = ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups", "--"]
        app = Tavrin(self.session, BINARY, prefix=as_spare_user,
                     env={"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent",
                          "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS": "1"})
        app.env.pop("XDG_RUNTIME_DIR")
        os.chmod(self.session.root, 0o711)
        for path in [app.home, *app.folders.values()]:
            os.chown(path, uid, uid)
        app.start()
        self.addCleanup(app.stop)
        app.wait_loaded("main")
        folder = os.path.join(app.folders["cache"], "app.tavrin.desk")
        self.assertEqual(os.stat(folder).st_uid, uid)
        self.assertEqual(os.stat(folder).st_mode & 0o777, 0o700)
        self.assertEqual(os.listdir(squatted), [])
        # A second launch of the same user still hands its link over.
        app.eval("window.__links = []; await window.__TAVRIN__.listen('deep-link://new-url', e => window.__links.push(e.payload));")
        self.assertEqual(app.launch_again("jix://auth?ticket=from-the-second-launch"), 0)
        wait_until(lambda: app.eval("return window.__links;"), 10, what="the deep-link event")
        self.assertEqual(app.eval("return window.__links;"), [["jix://auth?ticket=from-the-second-launch"]])

    def test_a_hostile_discord_peer_cannot_flood_the_status_or_the_log(self):
        app = Tavrin(self.session, BINARY)
        # About 1 MB on the wire, the most a frame may carry.
        peer = DiscordPeer(app.folders["runtime"], refusal="\u00e9" * 300 + "x" * 998_000)
        self.addCleanup(peer.stop)
        app.start()
        self.addCleanup(app.stop)
        app.wait_loaded("main")
        self.assertTrue(app.invoke("set_presence", {"update": {"details": "Moderating"}})["ok"])
        presence = wait_until(lambda: (p := app.invoke("snapshot")["value"]["presence"])["status"] == "unavailable" and p,
                              10, step=0.1, what="the refusal")
        self.assertEqual(presence["detail"], "\u00e9" * 256)
        lines = app.log_lines()
        self.assertIn("rich presence unavailable: " + "\u00e9" * 256, [line["message"] for line in lines])
        self.assertLess(max(len(line["message"]) for line in lines), 1000)

    def test_a_close_request_exits_with_close_to_tray_off(self):
        # settings.json is read whole or not at all: start from the defaults the program reports.
        first = self.start()
        settings = first.invoke("snapshot")["value"]["settings"]
        first.stop()
        settings["behaviour"]["closeToTray"] = False
        app = Tavrin(self.session, BINARY, settings=settings)
        app.start()
        self.addCleanup(app.stop)
        app.wait_loaded("main")
        self.assertFalse(app.invoke("snapshot")["value"]["settings"]["behaviour"]["closeToTray"])
        subprocess.run(["wmctrl", "-c", "Tavrin"], env=self.session.env, check=True, timeout=10)
        self.assertEqual(app.process.wait(10), 0)

    def test_the_system_services_answer_without_their_servers(self):
        # This bus has no notification server, no keyring and no Discord: each failure is
        # the command's own, logged, and the program runs on.
        app = self.start()
        self.assertEqual(app.invoke("notify", {"title": "Ban issued", "body": "Rule 4", "source": None}),
                         {"ok": True, "value": None})
        self.assertEqual(app.invoke("set_presence", {"update": {"details": "Moderating"}}), {"ok": True, "value": None})
        self.assertEqual(app.invoke("clear_presence"), {"ok": True, "value": None})
        generic = {"ok": False, "error": "Something went wrong. Try again. (E_RUNTIME)"}
        self.assertEqual(app.invoke("session_token"), generic)
        self.assertEqual(app.invoke("store_session_token", {"token": "abc"}), generic)
        wait_until(lambda: any(line["message"].startswith("keychain unavailable: ") for line in app.log_lines()), 10,
                   what="the keychain warning")
        wait_until(lambda: any(line["message"].startswith("desktop notification failed") for line in app.log_lines()),
                   10, what="the notification warning")
        self.assertIsNone(app.process.poll())

    def test_bursts_of_calls_are_each_answered_once_and_the_program_keeps_running(self):
        app = self.start()
        calls, bursts = 500, 8
        for burst in range(bursts):
            try:
                # 500 calls can take a while on a loaded machine; a crash still shows at once.
                tally = app.eval(BURST % calls, timeout=60)
            except (ValueError, OSError) as error:
                time.sleep(0.5)
                if app.process.poll() is None:
                    print(f"burst {burst} unanswered; the program's threads:\n{thread_stacks(app.process.pid)}", flush=True)
                else:
                    print(f"burst {burst}: the program ended; its standard error:\n{app.stderr()[-4000:]}", flush=True)
                self.fail(f"burst {burst}: no answer ({error}); the program's exit code: {app.process.poll()}")
            self.assertEqual(tally, {"once": calls, "misrouted": []}, f"burst {burst}")
        self.assertIsNone(app.process.poll())
        self.assertTrue(app.invoke("diagnostic_log")["ok"])

    def test_nothing_reaches_standard_error_from_the_program_itself(self):
        app = self.start()
        app.invoke("Snapshot")
        app.stop()
        noise = [line for line in app.stderr().splitlines() if "panicked" in line]
        self.assertEqual(noise, [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
