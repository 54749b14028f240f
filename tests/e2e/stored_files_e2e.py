"""The real program under Xvfb with odd things in place of its stored files (a FIFO, a
folder, a link to a device like /dev/zero, a NUL byte, trailing garbage, a file over the
size limit, a byte-order mark, an empty file, a cut-off file): it starts as usual with the
defaults and a notice for each file, and loses nothing. Also the modes of the folders and
files it makes, and its folder on a small tmpfs that turns read-only or fills up. Prints
how long each start took to the loaded main page.

The tmpfs tests need a mount namespace of their own: the script puts itself under
`unshare --mount` (mounts made there end with it) and skips them where that is refused."""

import json
import os
import shutil
import stat
import subprocess
import sys
import time
import unittest

if __name__ == "__main__" and not os.environ.get("TAVRIN_MOUNT_NAMESPACE") and shutil.which("unshare"):
    if subprocess.run(["unshare", "--mount", "--propagation", "private", "true"], capture_output=True).returncode == 0:
        os.environ["TAVRIN_MOUNT_NAMESPACE"] = "1"
        os.execvp("unshare", ["unshare", "--mount", "--propagation", "private", sys.executable,
                              os.path.abspath(__file__), *sys.argv[1:]])

sys.path.insert(0, os.path.dirname(__file__))
from desktop_session import DesktopSession, Tavrin, default_binary, sample_settings  # noqa: E402

BINARY = default_binary()
APP = "app.tavrin.desk"
MiB = 1 << 20
LIMITS = {"settings.json": MiB, "keybinds.json": MiB, "history.json": 16 * MiB}

SETTINGS = sample_settings(dingVolume=33)
KEYBINDS = {
    "capture": [{"id": "capture-default", "combo": "F8", "isPrimary": True, "name": "", "platform": "any"}],
    "global": [{"action": "closeOverlay", "combo": "Escape"},
               {"action": "copyUsername", "combo": "CommandOrControl+Shift+C"},
               {"action": "copyRawText", "combo": "CommandOrControl+Shift+R"}],
}
HISTORY = {"entries": [{"id": "playerone", "username": "PlayerOne", "displayName": None, "userId": None,
                        "avatarUrl": None, "hasVerifiedBadge": False, "isBanned": False, "created": None,
                        "verified": False, "score": 0.5, "captures": 2, "firstSeen": 1700000000,
                        "lastSeen": 1700000600}]}
SAMPLES = {"settings.json": SETTINGS, "keybinds.json": KEYBINDS, "history.json": HISTORY}


def sample_bytes(name):
    return json.dumps(SAMPLES[name], indent=2).encode()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def zero_device(stored_file):
    """A device node like /dev/zero of the test's own, outside the program's folders: a fault
    that replaced or moved the link's target must not reach the system's."""
    node = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(stored_file))), "zero")
    if not os.path.lexists(node):
        os.mknod(node, stat.S_IFCHR | 0o666, os.makedev(1, 5))
    return node


# Each odd thing: how to make it, and what the program does with it ("left": defaults and
# the thing stays as it is; "aside": defaults and the bytes move to <name>.corrupt; "read":
# the file's values).
ODD_THINGS = [
    ("fifo", lambda path, name: os.mkfifo(path, 0o600), "left"),
    ("directory", lambda path, name: os.mkdir(path), "left"),
    ("link to a zero device", lambda path, name: os.symlink(zero_device(path), path), "left"),
    ("NUL inside", lambda path, name: write(path, sample_bytes(name) + b"\0garbage"), "aside"),
    ("trailing garbage", lambda path, name: write(path, sample_bytes(name) + b" trailing garbage"), "aside"),
    ("over the limit", lambda path, name: write(path, sample_bytes(name).ljust(LIMITS[name] + 1)), "aside"),
    ("byte-order mark", lambda path, name: write(path, b"\xef\xbb\xbf" + sample_bytes(name)), "read"),
    ("empty", lambda path, name: write(path, b""), "aside"),
    ("truncated", lambda path, name: write(path, sample_bytes(name)[:40]), "aside"),
]


def kind_of(path):
    mode = os.lstat(path).st_mode
    for test, kind in ((stat.S_ISFIFO, "fifo"), (stat.S_ISDIR, "directory"), (stat.S_ISLNK, "link"),
                       (stat.S_ISREG, "file")):
        if test(mode):
            return kind
    return "other"


def file_mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


class StoredFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = DesktopSession()
        cls.times = []
        try:
            app, cls.fresh = cls.start_timed(cls, "no files", lambda config, data: None)
            cls.fresh_snapshot = app.invoke("snapshot")["value"]
            app.stop()
        except Exception:
            cls.session.close()
            raise

    @classmethod
    def tearDownClass(cls):
        for what, seconds in cls.times:
            print(f"start to loaded page, {what}: {seconds * 1000:.0f} ms")
        cls.session.close()

    def start_timed(self, what, prepare):
        """Starts a program whose folders `prepare` fills first; the start is bounded by the
        helpers' own waits, so a program stuck on a file fails instead of hanging."""
        app = Tavrin(self.session, BINARY)
        config = os.path.join(app.folders["config"], APP)
        data = os.path.join(app.folders["data"], APP)
        os.makedirs(config)
        prepare(config, data)
        began = time.monotonic()
        app.start()
        app.wait_loaded("main")
        seconds = time.monotonic() - began
        self.times.append((what, seconds))
        return app, seconds

    def notices(self, app):
        return [line["message"] for line in app.log_lines() if line["target"] == "notice"]

    def test_odd_things_in_place_of_the_stored_files(self):
        for what, make, outcome in ODD_THINGS:
            with self.subTest(what):
                placed = {}

                def prepare(config, data):
                    for name in SAMPLES:
                        path = os.path.join(config, name)
                        make(path, name)
                        if kind_of(path) == "file":
                            with open(path, "rb") as f:
                                placed[name] = f.read()
                app, _ = self.start_timed(what, prepare)
                try:
                    self.check_start(app, what, outcome, placed)
                finally:
                    app.stop()

    def check_start(self, app, what, outcome, placed):
        config = os.path.join(app.folders["config"], APP)
        snapshot = app.invoke("snapshot")["value"]
        history = app.invoke("history")["value"]
        notices = self.notices(app)
        if outcome == "read":
            self.assertEqual(snapshot["settings"]["behaviour"]["dingVolume"], 33)
            self.assertEqual(snapshot["keybinds"]["capture"][0]["combo"], "F8")
            self.assertEqual([entry["id"] for entry in history], ["playerone"])
            self.assertEqual(notices, [])
            return
        self.assertEqual(snapshot["settings"], self.fresh_snapshot["settings"])
        self.assertEqual(snapshot["keybinds"], self.fresh_snapshot["keybinds"])
        self.assertEqual(history, [])
        for name in SAMPLES:
            path = os.path.join(config, name)
            expected = f"{name} couldn't be read, so Tavrin started from the defaults"
            if outcome == "aside":
                expected += f" (the file is kept as {name}.corrupt)"
                self.assertFalse(os.path.lexists(path), name)
                with open(path + ".corrupt", "rb") as f:
                    self.assertTrue(f.read() == placed[name], name)
            else:
                self.assertEqual(kind_of(path), {"fifo": "fifo", "directory": "directory"}.get(what, "link"), name)
                self.assertFalse(os.path.lexists(path + ".corrupt"), name)
            self.assertIn(expected, notices)
        if outcome == "left":
            # Nor does a save put a file in its place.
            self.assertFalse(app.invoke("update_settings", {"settings": SETTINGS})["ok"])
            self.assertNotEqual(kind_of(os.path.join(config, "settings.json")), "file")
            if what == "link to a zero device":
                self.assertTrue(stat.S_ISCHR(os.stat(os.path.join(config, "settings.json")).st_mode))

    def test_a_fifo_in_place_of_the_debug_log(self):
        def prepare(config, data):
            settings = json.loads(json.dumps(SETTINGS))
            settings["behaviour"]["debugLog"] = True
            write(os.path.join(config, "settings.json"), json.dumps(settings).encode())
            os.makedirs(os.path.join(data, "logs"))
            os.mkfifo(os.path.join(data, "logs", "lumiro.log"), 0o600)
        app, _ = self.start_timed("fifo as the debug log", prepare)
        try:
            messages = [line["message"] for line in app.log_lines()]
            self.assertIn("debug log could not open: lumiro.log is not a regular file", messages)
            log = os.path.join(app.folders["data"], APP, "logs", "lumiro.log")
            self.assertEqual(kind_of(log), "fifo")
        finally:
            app.stop()

    def test_folders_and_files_are_the_users_alone(self):
        app, _ = self.start_timed("modes of folders and files", lambda config, data: None)
        try:
            settings = json.loads(json.dumps(SETTINGS))
            settings["behaviour"]["debugLog"] = True
            self.assertTrue(app.invoke("update_settings", {"settings": settings})["ok"])
            self.assertTrue(app.invoke("save_capture_keybind", {"combo": "F9"})["ok"])
            self.assertTrue(app.invoke("clear_history")["ok"])
            config = os.path.join(app.folders["config"], APP)
            data = os.path.join(app.folders["data"], APP)
            modes = {path: file_mode(path) for path in (
                config, data, os.path.join(data, "webview"), os.path.join(data, "webview-cache"),
                os.path.join(data, "logs"), os.path.join(config, "settings.json"),
                os.path.join(config, "keybinds.json"), os.path.join(config, "history.json"),
                os.path.join(data, "logs", "lumiro.log"))}
            expected = {path: 0o700 if os.path.isdir(path) else 0o600 for path in modes}
            self.assertEqual({p: oct(m) for p, m in modes.items()}, {p: oct(m) for p, m in expected.items()})
        finally:
            app.stop()


def mount(*args):
    subprocess.run(["mount", *args], check=True, capture_output=True, timeout=20)


def fill(folder):
    """Writes a file in `folder` until the file system is full."""
    try:
        with open(os.path.join(folder, "filler"), "wb") as f:
            while True:
                f.write(b"f" * 4096)
                f.flush()
    except OSError:
        pass


def history_entry(name, seen):
    entry = dict(HISTORY["entries"][0])
    entry.update(id=name.lower(), username=name, firstSeen=seen, lastSeen=seen)
    return entry


@unittest.skipUnless(os.environ.get("TAVRIN_MOUNT_NAMESPACE") == "1" and os.geteuid() == 0,
                     "needs root in a mount namespace of its own")
class StoredFilesOnATmpfsTest(unittest.TestCase):
    """The program's configuration folder is a small tmpfs of the test's own."""

    @classmethod
    def setUpClass(cls):
        cls.session = DesktopSession()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def start(self, files, mode=0o700, size="256k"):
        """The program on a tmpfs holding `files` (name -> bytes), the folder at `mode`."""
        app = Tavrin(self.session, BINARY)
        self.config = os.path.join(app.folders["config"], APP)
        os.makedirs(self.config)
        mount("-t", "tmpfs", "-o", f"size={size},mode={mode:o}", "tmpfs", self.config)
        self.addCleanup(lambda: subprocess.run(["umount", "-l", self.config], capture_output=True))
        for name, data in files.items():
            write(os.path.join(self.config, name), data)
        return app

    def run_app(self, app):
        self.addCleanup(app.stop)
        app.start()
        app.wait_loaded("main")
        return app

    def read(self, name):
        with open(os.path.join(self.config, name), "rb") as f:
            return f.read()

    def messages(self, app):
        return [line["message"] for line in app.log_lines()]

    def test_a_read_only_folder_open_to_others_still_loads_and_later_saves_lose_nothing(self):
        history = {"entries": [history_entry("PlayerOne", 1700000000), history_entry("PlayerTwo", 1700000100)]}
        app = self.start({"settings.json": sample_bytes("settings.json"), "keybinds.json": sample_bytes("keybinds.json"),
                          "history.json": json.dumps(history).encode()}, mode=0o755)
        mount("-o", "remount,ro", self.config)
        self.run_app(app)
        snapshot = app.invoke("snapshot")["value"]
        self.assertEqual(snapshot["settings"]["behaviour"]["dingVolume"], 33)
        self.assertEqual(snapshot["keybinds"]["capture"][0]["combo"], "F8")
        self.assertEqual([entry["id"] for entry in app.invoke("history")["value"]], ["playerone", "playertwo"])
        self.assertIn(f"could not close {self.config} to other users (Read-only file system); going on with its "
                      "rights as they are", self.messages(app))

        # Writable again: a change saves the user's settings with it, a forget the rest of the history.
        mount("-o", "remount,rw", self.config)
        settings = snapshot["settings"]
        settings["behaviour"]["onlyOverRoblox"] = False
        self.assertTrue(app.invoke("update_settings", {"settings": settings})["ok"])
        stored = json.loads(self.read("settings.json"))
        self.assertEqual((stored["behaviour"]["dingVolume"], stored["behaviour"]["onlyOverRoblox"]), (33, False))
        self.assertTrue(app.invoke("forget_history_entry", {"id": "playerone"})["ok"])
        self.assertEqual([entry["id"] for entry in json.loads(self.read("history.json"))["entries"]], ["playertwo"])

    def test_files_that_could_not_be_loaded_are_never_replaced(self):
        # Unparsable, and the read-only folder keeps them from being moved aside.
        cut = {name: sample_bytes(name)[:40] for name in SAMPLES}
        app = self.start(cut)
        mount("-o", "remount,ro", self.config)
        self.run_app(app)
        messages = self.messages(app)
        for name in SAMPLES:
            self.assertIn(f"{name} was not loaded, so it is kept as it is: saves of it are refused until it loads",
                          messages)
        mount("-o", "remount,rw", self.config)
        settings = app.invoke("snapshot")["value"]["settings"]
        self.assertFalse(app.invoke("update_settings", {"settings": settings})["ok"])
        self.assertFalse(app.invoke("save_capture_keybind", {"combo": "F9"})["ok"])
        self.assertFalse(app.invoke("clear_history")["ok"])
        for name in SAMPLES:
            self.assertEqual(self.read(name), cut[name], name)
        self.assertTrue(any(m.startswith("settings.json was not loaded, so it is not replaced (") for m in
                            self.messages(app)))

    def test_a_history_change_on_a_full_disk_is_refused_and_nothing_changes(self):
        history = {"entries": [history_entry("PlayerOne", 1700000000), history_entry("PlayerTwo", 1700000100)]}
        app = self.start({"history.json": json.dumps(history, indent=2).encode()}, size="64k")
        self.run_app(app)
        before = self.read("history.json")
        fill(self.config)
        for command, args in (("clear_history", {}), ("forget_history_entry", {"id": "playerone"})):
            with self.subTest(command):
                answer = app.invoke(command, args)
                self.assertEqual(answer, {"ok": False, "error": "Something went wrong. Try again. (E_RUNTIME)"})
                self.assertEqual([entry["id"] for entry in app.invoke("history")["value"]],
                                 ["playerone", "playertwo"])
                self.assertEqual(self.read("history.json"), before)
        self.assertIn("could not save history: No space left on device", self.messages(app))
        # Room again: the change goes through.
        os.unlink(os.path.join(self.config, "filler"))
        self.assertEqual(app.invoke("clear_history"), {"ok": True, "value": []})
        self.assertEqual(json.loads(self.read("history.json")), {"entries": []})


if __name__ == "__main__":
    unittest.main(verbosity=2)
