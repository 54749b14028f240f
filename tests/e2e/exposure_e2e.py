"""End-to-end tests that the program exposes nothing behind its user's back: the web
engine's remote inspector stays off in the released program, and the web processes that
decode the pages' remote pictures run in the engine's sandbox."""

import os
import socket
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from desktop_session import DesktopSession, Tavrin, default_binary, wait_until  # noqa: E402

BINARY = default_binary()
RELEASE_BINARY = os.environ.get("TAVRIN_RELEASE_BINARY", os.path.join(os.path.dirname(BINARY), "tavrin"))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


def command_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return ""


def web_processes(app):
    return [pid for pid in app.descendants() if command_name(pid).startswith("WebKitWebProc")]


class ExposureTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = DesktopSession()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def launch(self, binary, env=None):
        app = Tavrin(self.session, binary, env=env).launch()
        self.addCleanup(app.stop)
        # Its three windows exist and their pages have web processes: the web context, and
        # with it any inspector server, was made before them.
        wait_until(lambda: len(subprocess.run(["xdotool", "search", "--pid", str(app.process.pid), "--name", "^Tavrin$"],
                                              env=self.session.env, capture_output=True, text=True).stdout.split()) >= 3,
                   20, what="the program's windows")
        wait_until(lambda: web_processes(app), 20, what="a web process")
        return app

    def test_only_the_test_build_serves_the_page_inspector(self):
        # (program, variable, whether an inspector then listens on the port it names)
        cases = [("released", RELEASE_BINARY, "WEBKIT_INSPECTOR_HTTP_SERVER", False),
                 ("released", RELEASE_BINARY, "WEBKIT_INSPECTOR_SERVER", False),
                 ("test build", BINARY, "WEBKIT_INSPECTOR_HTTP_SERVER", True),
                 ("test build", BINARY, "WEBKIT_INSPECTOR_SERVER", True)]
        for name, binary, variable, serves in cases:
            with self.subTest(program=name, variable=variable):
                port = free_port()
                app = self.launch(binary, {variable: f"127.0.0.1:{port}"})
                if serves:
                    wait_until(lambda: listening(port), 10, what=f"the inspector on {port}")
                else:
                    self.assertFalse(listening(port))
                self.assertIsNone(app.process.poll())
                app.stop()

    def test_web_processes_run_in_the_sandbox(self):
        app = self.launch(BINARY)
        # Run as root, the sandbox keeps the user namespace; the others are the web process's own.
        own = {kind: os.readlink(f"/proc/{app.process.pid}/ns/{kind}") for kind in ("mnt", "net", "pid")}
        for pid in web_processes(app):
            for kind, namespace in own.items():
                with self.subTest(web_process=pid, namespace=kind):
                    self.assertNotEqual(os.readlink(f"/proc/{pid}/ns/{kind}"), namespace)


if __name__ == "__main__":
    unittest.main(verbosity=2)
