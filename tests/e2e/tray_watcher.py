"""A fake StatusNotifierWatcher on the session bus, so that the program's tray item
registers; `activate` clicks the item as a tray host would."""

import queue
import subprocess
import threading

from desktop_session import wait_until

WATCHER = r'''
import dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
class Watcher(dbus.service.Object):
    @dbus.service.method("org.kde.StatusNotifierWatcher", in_signature="s", out_signature="")
    def RegisterStatusNotifierItem(self, service):
        print(service, flush=True)
name = dbus.service.BusName("org.kde.StatusNotifierWatcher", bus)
Watcher(bus, "/StatusNotifierWatcher")
print("ready", flush=True)
GLib.MainLoop().run()
'''


class TrayWatcher:
    def __init__(self, env):
        self.env = env
        self.process = subprocess.Popen(["/usr/bin/python3", "-c", WATCHER], env=env, stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ready":
            self.stop()
            raise RuntimeError("the fake item watcher did not start")
        # Each line after "ready" names an item that registered.
        self.registrations = queue.Queue()
        threading.Thread(target=self._read_registrations, daemon=True).start()

    def _read_registrations(self):
        for line in self.process.stdout:
            self.registrations.put(line.strip())

    def next_registration(self, timeout=10):
        """The bus name of the next item that registers with this watcher, or None when none
        does within the time."""
        try:
            return self.registrations.get(timeout=timeout)
        except queue.Empty:
            return None

    def item(self):
        """The bus name of a registered tray item, or None."""
        names = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                                "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.ListNames"], env=self.env,
                               capture_output=True, text=True, timeout=10).stdout
        for word in names.replace("'", " ").replace(",", " ").split():
            if word.startswith("org.kde.StatusNotifierItem-"):
                return word
        return None

    def activate(self, x, y, timeout=10):
        """A primary click on the tray item at the screen point (x, y)."""
        name = wait_until(self.item, timeout, what="the tray item to register")
        subprocess.run(["gdbus", "call", "--session", "--dest", name, "--object-path", "/StatusNotifierItem", "--method",
                        "org.kde.StatusNotifierItem.Activate", str(x), str(y)], env=self.env, capture_output=True,
                       timeout=10, check=True)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
