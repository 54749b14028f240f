"""What the real program takes from outside, under Xvfb with the fake game-platform hosts:
replies of a look-up host that no platform writes (texts of a million characters, a user
id beyond what a page's number holds) and a page's log line over the length limit. None
of them may fill the history, show another account or break the Logs page."""

import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from desktop_session import DesktopSession, Tavrin, default_binary, sample_settings, wait_until  # noqa: E402
from fake_network import FakeNetwork  # noqa: E402
from name_picture import show_name  # noqa: E402

BINARY = default_binary()
APP = "app.tavrin.desk"
# Read as one box by the detector (see shell_features_e2e.py).
NAME = "RedFox99"
PLAYER_ID = 48151623
AVATAR = f"https://tr.rbxcdn.com/30DAY-AvatarHeadshot-{PLAYER_ID}/150/150/AvatarHeadshot/Png/noFilter"
CREATED = "2019-03-04T10:00:00.000Z"
HUGE = 1_000_000
# 2^53 + 1: a page's number holds it as 2^53, another account.
BEYOND = 9007199254740993
ROUNDED = "9007199254740992"


def users_reply(user_id, display_name):
    return {"body": json.dumps({"data": [{"requestedUsername": NAME, "id": user_id, "name": NAME,
                                          "displayName": display_name, "hasVerifiedBadge": False}]})}


def profile_reply(created):
    return {"body": json.dumps({"created": created, "isBanned": False})}


def avatar_reply(user_id, url):
    return {"body": json.dumps({"data": [{"targetId": user_id, "state": "Completed", "imageUrl": url}]})}


class UntrustedInputTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = DesktopSession()
        try:
            cls.network = FakeNetwork(os.path.join(cls.session.root, "network"))
        except Exception:
            cls.session.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.network.stop()
        cls.session.close()

    def run_x(self, *command):
        return subprocess.run(list(command), env=self.session.env, timeout=20, capture_output=True, text=True)

    def start(self):
        """A fresh program (so no look-up is answered from an earlier one's caches)."""
        app = Tavrin(self.session, BINARY, settings=sample_settings(verifyWithRoblox=True), network=self.network.file)
        app.start()
        self.addCleanup(app.stop)
        app.wait_loaded("main")
        app.wait_loaded("overlay")
        return app

    def route(self, mirror, platform):
        """Each request's (users, profile, avatar) replies from the proxy mirror and the platform."""
        hosts = self.network.platform
        hosts.send({"op": "reset"})
        for (users, profile, avatar), (users_host, thumbnails_host) in (
                (mirror, ("users.roproxy.com", "thumbnails.roproxy.com")),
                (platform, ("users.roblox.com", "thumbnails.roblox.com"))):
            hosts.route(users_host, "POST", "/v1/usernames/users", users)
            hosts.route(users_host, "GET", f"/v1/users/{PLAYER_ID}", profile)
            hosts.route(users_host, "GET", f"/v1/users/{BEYOND}", profile)
            hosts.route(thumbnails_host, "GET", "/v1/users/avatar-headshot", avatar)

    def show_name(self):
        return show_name(self.session, NAME, self.addCleanup)

    def capture(self, app):
        x, y = self.show_name()
        self.run_x("xdotool", "mousemove", str(x), str(y))
        self.run_x("xdotool", "key", "ctrl+shift+x")
        wait_until(lambda: app.geometry("overlay")["visible"], 10, what="the overlay")
        state = wait_until(lambda: (s := app.invoke("overlay_state", label="overlay")["value"] or {}).get("stage")
                           in ("done", "error") and s, 60, step=0.1, what="the capture's result")
        self.assertEqual(state["stage"], "done", state)
        self.assertEqual(state["candidate"]["username"], NAME)
        return state

    def history_file(self, app):
        path = os.path.join(app.folders["config"], APP, "history.json")
        with open(path, "rb") as f:
            return os.path.getsize(path), json.loads(f.read())["entries"]

    def test_a_mirror_sending_texts_no_platform_writes_is_not_believed(self):
        huge = "x" * HUGE
        self.route(mirror=(users_reply(PLAYER_ID, huge), profile_reply(huge), avatar_reply(PLAYER_ID,
                                                                                            "https://t/" + huge)),
                   platform=({"directory": [{"id": PLAYER_ID, "name": NAME, "displayName": "Red Fox",
                                             "hasVerifiedBadge": False}]},
                             profile_reply(CREATED), avatar_reply(PLAYER_ID, AVATAR)))
        app = self.start()
        state = self.capture(app)
        # The platform's own hosts answered what the mirror could not be believed in.
        self.assertEqual((state["user"]["displayName"], state["user"]["created"], state["user"]["avatarUrl"]),
                         ("Red Fox", CREATED, AVATAR))
        size, entries = self.history_file(app)
        self.assertEqual([(e["id"], e["displayName"], e["created"], e["avatarUrl"]) for e in entries],
                         [(NAME.lower(), "Red Fox", CREATED, AVATAR)])
        self.assertLess(size, 4096)

    def test_a_user_id_beyond_what_a_page_holds_is_no_account(self):
        self.route(mirror=(users_reply(BEYOND, "Other"), profile_reply(CREATED), avatar_reply(BEYOND, AVATAR)),
                   platform=(users_reply(BEYOND, "Other"), profile_reply(CREATED), avatar_reply(BEYOND, AVATAR)))
        app = self.start()
        state = self.capture(app)
        self.assertIsNone(state.get("user"), state)
        self.assertNotIn(ROUNDED, app.eval("return document.body.innerText;", "overlay"))
        _, entries = self.history_file(app)
        self.assertEqual([(e["id"], e["userId"], e["verified"]) for e in entries], [(NAME.lower(), None, False)])

    def test_a_long_page_log_line_leaves_the_logs_readable(self):
        app = Tavrin(self.session, BINARY)
        app.start()
        self.addCleanup(app.stop)
        app.wait_loaded("main")
        # Byte 16,384 falls inside a "€" (3 bytes each, after two "a").
        message = "aa" + "€" * 6000
        self.assertTrue(app.invoke("plugin:log|log", {"level": 3, "message": message})["ok"])
        lines = app.invoke("diagnostic_log")
        self.assertTrue(lines["ok"], lines)
        logged = [line["message"] for line in lines["value"] if line["target"] == "webview"]
        self.assertEqual(logged, ["aa" + "€" * 5460])


if __name__ == "__main__":
    unittest.main(verbosity=2)
