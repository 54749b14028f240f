"""Reads one entry of the Secret Service on the session bus, as another program would."""

import os
import subprocess

LOOKUP = r'''
import sys
import dbus
bus = dbus.SessionBus()
service = dbus.Interface(bus.get_object("org.freedesktop.secrets", "/org/freedesktop/secrets"),
                         "org.freedesktop.Secret.Service")
_, session = service.OpenSession("plain", dbus.String("", variant_level=1))
unlocked, locked = service.SearchItems({"service": sys.argv[1], "account": sys.argv[2]})
secrets = service.GetSecrets(unlocked, session)
for path in unlocked:
    sys.stdout.write(bytes(secrets[path][2]).decode())
    break
'''


def secret_of(env, service, account):
    """The secret stored under (service, account), or None."""
    found = subprocess.run(["/usr/bin/python3", "-c", LOOKUP, service, account], env=env, capture_output=True,
                           text=True, timeout=20)
    if found.returncode != 0:
        raise RuntimeError(f"keyring lookup failed: {found.stderr}")
    return found.stdout or None


def keyring_environment():
    """True when this process runs on a bus with a keyring (tests/support/with-keyring)."""
    return bool(os.environ.get("TAVRIN_KEYRING_SERVICE")) and bool(os.environ.get("DBUS_SESSION_BUS_ADDRESS"))
