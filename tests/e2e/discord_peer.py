"""A fake Discord desktop client on its local socket: answers the handshake with READY
and every command with a reply carrying the command's nonce, and records every frame.
Given a refusal text, it refuses every activity with that text instead, as a hostile peer
may."""

import json
import os
import socket
import struct
import threading

HEADER = struct.Struct("<II")
HANDSHAKE, FRAME, CLOSE = 0, 1, 2
MAX_BODY = 1 << 20


def _read_exact(connection, count):
    data = b""
    while len(data) < count:
        chunk = connection.recv(count - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def _write(connection, op, body):
    payload = json.dumps(body).encode()
    connection.sendall(HEADER.pack(op, len(payload)) + payload)


class DiscordPeer:
    def __init__(self, runtime_folder, index=0, refusal=None):
        self.refusal = refusal
        self.path = os.path.join(runtime_folder, f"discord-ipc-{index}")
        self.frames = []  # (op, body) in arrival order, over every connection
        self.connections = 0
        self.lock = threading.Lock()
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.listener.listen(4)
        self.listener.settimeout(0.2)
        self.running = True
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def _accept(self):
        while self.running:
            try:
                connection, _ = self.listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            with self.lock:
                self.connections += 1
            threading.Thread(target=self._serve, args=(connection,), daemon=True).start()

    def _serve(self, connection):
        connection.settimeout(60)
        with connection:
            try:
                while self.running:
                    header = _read_exact(connection, HEADER.size)
                    if header is None:
                        return
                    op, length = HEADER.unpack(header)
                    if length > MAX_BODY:
                        return
                    body = json.loads(_read_exact(connection, length) or b"null")
                    with self.lock:
                        self.frames.append((op, body))
                    if op == HANDSHAKE:
                        _write(connection, FRAME, {"cmd": "DISPATCH", "evt": "READY", "nonce": None,
                                                   "data": {"v": 1, "user": {"id": "1", "username": "mira.k"}}})
                    elif op == CLOSE:
                        return
                    elif isinstance(body, dict) and body.get("cmd") == "SET_ACTIVITY":
                        activity = (body.get("args") or {}).get("activity")
                        if self.refusal is not None and activity is not None:
                            _write(connection, FRAME, {"cmd": "SET_ACTIVITY", "evt": "ERROR", "nonce": body.get("nonce"),
                                                       "data": {"code": 4000, "message": self.refusal}})
                            continue
                        _write(connection, FRAME, {"cmd": "SET_ACTIVITY", "evt": None, "nonce": body.get("nonce"),
                                                   "data": activity})
            except (OSError, ValueError):
                return

    def activities(self):
        """The activities of every SET_ACTIVITY command received, oldest first (None for a clear)."""
        with self.lock:
            return [(body.get("args") or {}).get("activity") for op, body in self.frames
                    if op == FRAME and isinstance(body, dict) and body.get("cmd") == "SET_ACTIVITY"]

    def handshakes(self):
        with self.lock:
            return [body for op, body in self.frames if op == HANDSHAKE]

    def stop(self):
        self.running = False
        self.listener.close()
        self.thread.join(5)
        try:
            os.unlink(self.path)
        except FileNotFoundError:
            pass
