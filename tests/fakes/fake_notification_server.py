#!/usr/bin/python3
"""A notification server for tests: owns org.freedesktop.Notifications on the bus in
DBUS_SESSION_BUS_ADDRESS, writes every call it receives as one JSON line to the record
file, and prints "ready" once it owns the name.

Usage: fake_notification_server.py RECORD_FILE [CAPABILITY,...] [refuse]
"""
import json
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

INTERFACE = "org.freedesktop.Notifications"


class Server(dbus.service.Object):
    def __init__(self, bus, record, capabilities, refuse):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.record = record
        self.capabilities = capabilities
        self.refuse = refuse
        self.next_id = 1

    def write(self, entry):
        self.record.write(json.dumps(entry) + "\n")
        self.record.flush()

    @dbus.service.method(INTERFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        self.write({"call": "GetCapabilities"})
        return self.capabilities

    @dbus.service.method(INTERFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        if self.refuse:
            raise dbus.exceptions.DBusException("too many notifications", name="org.example.Refused")
        notification_id = self.next_id
        self.next_id += 1
        self.write({"call": "Notify", "id": notification_id, "app_name": str(app_name),
                    "replaces_id": int(replaces_id), "app_icon": str(app_icon), "summary": str(summary),
                    "body": str(body), "actions": [str(a) for a in actions],
                    "hints": {str(k): str(v) for k, v in hints.items()}, "expire_timeout": int(expire_timeout)})
        return notification_id

    @dbus.service.method(INTERFACE, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.write({"call": "CloseNotification", "id": int(notification_id)})

    @dbus.service.method(INTERFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "tests", "1", "1.2")


def main():
    record = open(sys.argv[1], "a", encoding="utf-8")
    capabilities = [c for c in (sys.argv[2] if len(sys.argv) > 2 else "").split(",") if c]
    refuse = len(sys.argv) > 3 and sys.argv[3] == "refuse"
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    server = Server(bus, record, capabilities, refuse)
    name = dbus.service.BusName("org.freedesktop.Notifications", bus, do_not_queue=True)
    print("ready", flush=True)
    loop = GLib.MainLoop()
    GLib.timeout_add_seconds(120, loop.quit)  # never outlives a forgotten test
    loop.run()
    del server, name


if __name__ == "__main__":
    main()
