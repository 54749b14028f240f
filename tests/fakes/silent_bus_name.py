#!/usr/bin/python3
"""Owns a bus name on DBUS_SESSION_BUS_ADDRESS and never answers a call (a hung
service). Prints "ready" once it owns the name. Usage: silent_bus_name.py NAME"""
import os
import sys
import time

import dbus

bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
bus.request_name(sys.argv[1], dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
print("ready", flush=True)
time.sleep(120)  # no main loop: calls queue up unanswered
