"""End-to-end tests of the program with and without a tray host: the tray item registers
with every item watcher that appears, and closing the main window never leaves the
program without a way back."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from desktop_session import DesktopSession, Tavrin, default_binary, wait_until  # noqa: E402
from tray_watcher import TrayWatcher  # noqa: E402

BINARY = default_binary()


class TrayHostTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = DesktopSession()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def start(self, session=None):
        app = Tavrin(session or self.session, BINARY).start()
        self.addCleanup(app.stop)
        app.wait_loaded("main")
        wait_until(lambda: app.geometry()["visible"], 10, what="the main window")
        return app

    def watcher(self):
        watcher = TrayWatcher(self.session.env)
        self.addCleanup(watcher.stop)
        return watcher

    def close_from_the_page(self, app):
        # The page's own close button: the window has no frame of its own. The call is not
        # waited for, since the program may end before it answers.
        app.eval("setTimeout(() => window.__TAVRIN__.invoke('plugin:window|close'), 50); return true;")

    def close_from_the_window_manager(self, app):
        subprocess.run(["wmctrl", "-c", "Tavrin"], env=self.session.env, check=True, timeout=10)

    def test_the_item_registers_with_every_watcher_that_appears(self):
        app = self.start()
        item = f"org.kde.StatusNotifierItem-{app.process.pid}-1"
        # A tray host that starts after the program, then restarts.
        for watcher_start in ("after the program", "again after a restart"):
            with self.subTest(watcher=watcher_start):
                watcher = self.watcher()
                try:
                    self.assertEqual(watcher.next_registration(), item)
                finally:
                    watcher.stop()

    def test_closing_the_main_window_keeps_a_way_back(self):
        # (tray host, how the close is asked for, what it does)
        cases = [("item watcher", self.close_from_the_window_manager, "hides"),
                 ("item watcher", self.close_from_the_page, "hides"),
                 ("none", self.close_from_the_page, "minimises")]
        for host, close, outcome in cases:
            with self.subTest(tray_host=host, close=close.__name__):
                watcher = self.watcher() if host != "none" else None
                app = self.start()
                try:
                    if watcher:
                        self.assertIsNotNone(watcher.next_registration())
                    close(app)
                    if outcome == "hides":
                        wait_until(lambda: not app.geometry()["visible"], 10, what="the window to hide")
                    else:
                        wait_until(lambda: app.geometry()["minimized"], 10, what="the window to be minimised")
                    self.assertIsNone(app.process.poll())
                    # A second launch brings it back.
                    self.assertEqual(app.launch_again(), 0)
                    wait_until(lambda: (g := app.geometry())["visible"] and not g["minimized"], 10,
                               what="the window to come back")
                finally:
                    # The next case starts from no program and no watcher.
                    app.stop()
                    if watcher:
                        watcher.stop()

    def test_closing_the_main_window_with_no_tray_host_and_no_window_manager_exits(self):
        bare = DesktopSession(window_manager=False)
        self.addCleanup(bare.close)
        app = self.start(bare)
        self.close_from_the_page(app)
        self.assertEqual(app.wait_exit(10), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
