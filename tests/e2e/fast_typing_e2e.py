"""Keys typed fast and a click right after them, on the real program with real X key and
pointer events: every key typed before a click is in its field before the click acts. A
moderator types a name and clicks Reason at once, types the reason and clicks the log
button a quarter of a second later, 20 times; each log must hold exactly what was typed.

Runs under Xvfb with openbox and a compositor, on a private session bus with a keyring,
against the fake web service, all on 127.0.0.1."""

import json
import os
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

from secret_lookup import keyring_environment  # noqa: E402

if __name__ == "__main__" and not keyring_environment():
    helper = os.path.join(ROOT, "tests", "support", "with-keyring")
    os.execv(helper, [helper, sys.executable, os.path.abspath(__file__), *sys.argv[1:]])

from desktop_session import DesktopSession, Tavrin, wait_until  # noqa: E402
from fake_network import FakeNetwork  # noqa: E402
from moderator_world import GUILD, NAME, SERVER_NAME, seed_service  # noqa: E402
from page_script import clicked, has_element, has_text  # noqa: E402
from url_recorder import UrlRecorder  # noqa: E402

ATTEMPTS = 20
KEY_DELAY_MS = 25
CLICK_AFTER_S = 0.25
SPLASH = ".fixed [role='status'][aria-live='polite']"
FORM = "section[aria-label='Create New Log']"
USERNAME = f"{FORM} input[role='combobox']"
REASON = f"{FORM} textarea"
SEND = f"{FORM} button[type='submit']"

CENTRE = """
const el = document.querySelector(%s);
if (!el) return null;
const at = el.getBoundingClientRect();
return [Math.round(at.left + Math.min(at.width / 2, 60)), Math.round(at.top + at.height / 2)];
"""


class FastTyping(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cleanups = []
        try:
            cls.session = DesktopSession(own_bus=False, compositor=True)
            cls.cleanups.append(cls.session.close)
            cls.network = FakeNetwork(os.path.join(cls.session.root, "network"))
            cls.cleanups.append(cls.network.stop)
            seed_service(cls.network.service)
            cls.app = Tavrin(cls.session, network=cls.network.file)
            cls.cleanups.append(cls.app.stop)
            cls.opener = UrlRecorder(cls.app.folders["data"], cls.app.folders["config"], cls.app.home)
        except Exception:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        for cleanup in reversed(cls.cleanups):
            try:
                cleanup()
            except Exception as error:
                print(f"cleanup failed: {error}", file=sys.stderr)
        cls.cleanups = []

    def x(self, *command):
        return subprocess.run(list(command), env=self.session.env, timeout=30, capture_output=True, text=True)

    def click_on(self, selector):
        """A real pointer click on the element's left part, through the X server."""
        point = wait_until(lambda: self.app.eval(CENTRE % json.dumps(selector)), 10, what=selector)
        window = self.app.geometry("main")  # undecorated: its position is that of the page
        self.x("xdotool", "mousemove", str(window["x"] + point[0]), str(window["y"] + point[1]))
        self.x("xdotool", "click", "1")

    def type(self, text):
        self.x("xdotool", "type", "--delay", str(KEY_DELAY_MS), text)

    def sign_in(self):
        self.app.start()
        self.app.wait_loaded("main")
        wait_until(lambda: self.app.geometry()["visible"], 10, what="the main window")
        wait_until(lambda: self.app.eval(clicked("button", "Continue with Discord")), 15, what="the sign-in button")
        wait_until(lambda: self.opener.urls(), 10, what="the authorize page to open")
        ticket = self.network.service.control("approve")["ticket"]
        self.assertEqual(self.app.launch_again(f"jix://auth?ticket={ticket}"), 0)
        wait_until(lambda: self.app.eval(clicked("button", SERVER_NAME, False)), 15, what="the server")
        wait_until(lambda: self.app.eval(has_element(FORM)), 15, what="Create New Log")
        wait_until(lambda: self.app.eval(has_text(NAME)), 15, what="the players")
        # Wide enough for the panel's three columns: the form is at the top of the middle one.
        xid = str(self.app.geometry("main")["xid"])
        self.x("xdotool", "windowsize", "--sync", xid, "1400", "900")
        self.x("xdotool", "windowmove", "--sync", xid, "100", "60")
        wait_until(lambda: self.app.eval("return window.innerWidth;") >= 1400, 10, what="the wider window")
        self.x("xdotool", "windowactivate", "--sync", xid)
        wait_until(lambda: not self.app.eval(has_element(SPLASH)), 40, step=0.2, what="the start splash to close")

    def form(self):
        return self.app.eval(f"return [document.querySelector({json.dumps(USERNAME)}).value, "
                             f"document.querySelector({json.dumps(REASON)}).value, document.activeElement.outerHTML.slice(0, 120)];")

    def logged(self):
        return [json.loads(r["body"]) for r in self.network.service.requests()
                if r["method"] == "POST" and r["path"] == f"/v1/servers/{GUILD}/punishments"]

    def test_every_key_typed_before_a_click_is_in_its_field(self):
        self.sign_in()
        typed = []
        for attempt in range(1, ATTEMPTS + 1):
            reason = f"Attempt {attempt} reason typed fast: RDM"
            typed.append(reason)
            self.click_on(USERNAME)
            self.type(NAME)
            self.click_on(REASON)  # at once, as a moderator moving on does
            self.type(reason)
            time.sleep(CLICK_AFTER_S)
            self.click_on(SEND)
            wait_until(lambda: len(self.logged()) >= attempt, 15, step=0.05, what=lambda: f"log {attempt}; the form: {self.form()}")
            wait_until(lambda: self.app.eval(f"return document.querySelector({json.dumps(REASON)}).value === '';"),
                       10, what="the form to clear")
        logs = self.logged()
        self.assertEqual([log["reason"] for log in logs], typed)
        self.assertEqual({log["username"] for log in logs}, {NAME})


if __name__ == "__main__":
    unittest.main(verbosity=2)
