#!/usr/bin/python3
"""HTTPS fakes of the game platform's hosts for tests and benchmarks.

Serves one port per named host on 127.0.0.1 with a certificate from a CA made at start
(Debian's openssl). Driven over stdin/stdout, one JSON object per line:

  {"op": "route", "host": H, "method": M, "path": P, "replies": [R, ...]}
      request n on that route gets replies[min(n, len - 1)]; R holds "status", "body",
      "repeat" (body repeated that many times), "delay_ms", "drop" (close without a reply),
      "truncate_to" (announce the whole body, send only that many bytes), "headers", and
      "directory" (a list of accounts {"id", "name", ...}: the body is then the batch name
      look-up's reply as the platform gives it, one account for each requested name that
      one has, ignoring case).
  {"op": "requests"}   every request received so far, in arrival order
  {"op": "reset"}      forget routes and requests
  {"op": "stop"}

Each command is answered by one line. The first line printed is
{"ready": true, "ca": PATH, "ports": {H: PORT, ...}}. The server stops when its standard
input closes, on "stop", or after --lifetime seconds, whichever comes first.

The certificate names 127.0.0.1 and every --hosts name that is a domain name; --reuse-certs takes ca.pem,
server.pem and server.key already in --dir (made by make_certificates) so that several
fakes can share one test CA.
"""

import argparse
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

MAX_DELAY_MS = 15000

lock = threading.Lock()
routes = {}
counts = {}
records = []


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)


def make_certificates(folder, dns_names=()):
    """A test CA and a server certificate for 127.0.0.1 and `dns_names`: (ca, cert, key)."""
    ca_key, ca_pem = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr, pem = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(folder, "server.ext")
    curve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *curve, "-keyout", ca_key, "-out", ca_pem, "-days", "2", "-subj", "/CN=Tavrin test CA",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", *curve, "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1")
    with open(ext, "w") as f:
        names = ",".join(["IP:127.0.0.1", *(f"DNS:{name}" for name in dns_names)])
        f.write(f"basicConstraints=CA:FALSE\nsubjectAltName={names}\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial", "-out", pem,
            "-days", "2", "-extfile", ext)
    return ca_pem, pem, key


def directory_reply(accounts, request_body):
    """{"data": [...]}: the accounts named in the request's "usernames", in that order."""
    try:
        asked = json.loads(request_body or b"{}").get("usernames", [])
    except (ValueError, AttributeError):
        asked = []
    by_name = {account["name"].lower(): account for account in accounts}
    data = [{"requestedUsername": name, **by_name[name.lower()]} for name in asked
            if isinstance(name, str) and name.lower() in by_name]
    return json.dumps({"data": data})


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = 20

    def log_message(self, *args):
        pass

    def handle_any(self):
        parts = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        key = (self.server.host_name, self.command, parts.path)
        with lock:
            records.append({
                "host": self.server.host_name,
                "method": self.command,
                "path": parts.path,
                "query": parts.query,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body": body.decode("utf-8", "replace"),
            })
            replies = routes.get(key)
            n = counts.get(key, 0)
            counts[key] = n + 1
        reply = replies[min(n, len(replies) - 1)] if replies else {"status": 404, "body": '{"errors":[]}'}
        delay = min(int(reply.get("delay_ms", 0)), MAX_DELAY_MS)
        if delay:
            time.sleep(delay / 1000)
        if reply.get("drop"):
            self.close_connection = True
            try:
                self.connection.shutdown(2)
            except OSError:
                pass
            return
        text = directory_reply(reply["directory"], body) if "directory" in reply else reply.get("body", "")
        payload = (text * int(reply.get("repeat", 1))).encode("utf-8")
        try:
            self.send_response(int(reply.get("status", 200)))
            headers = {"Content-Type": "application/json", **reply.get("headers", {})}
            for k, v in headers.items():
                self.send_header(k, v)
            self.send_header("Content-Length", str(len(payload)))
            self.send_header("Connection", "close")
            self.end_headers()
            cut = reply.get("truncate_to")
            self.wfile.write(payload if cut is None else payload[: int(cut)])
            self.wfile.flush()
        except OSError:
            pass
        self.close_connection = True

    do_GET = handle_any
    do_POST = handle_any


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def serve(host_name, context):
    server = Server(("127.0.0.1", 0), Handler)
    server.host_name = host_name
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def answer(line):
    command = json.loads(line)
    op = command.get("op")
    with lock:
        if op == "route":
            key = (command["host"], command["method"], command["path"])
            routes[key] = command["replies"]
            counts[key] = 0
            return {"ok": True}
        if op == "requests":
            return {"ok": True, "requests": list(records)}
        if op == "reset":
            routes.clear()
            counts.clear()
            records.clear()
            return {"ok": True}
    if op == "stop":
        return None
    return {"ok": False, "error": "unknown op"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--hosts", required=True)
    parser.add_argument("--lifetime", type=float, default=900)
    parser.add_argument("--reuse-certs", action="store_true")
    args = parser.parse_args()

    hosts = args.hosts.split(",")
    if args.reuse_certs:
        ca, cert, key = (os.path.join(args.dir, n) for n in ("ca.pem", "server.pem", "server.key"))
    else:
        ca, cert, key = make_certificates(args.dir, [h for h in hosts if "." in h and not h.replace(".", "").isdigit()])
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    servers = {name: serve(name, context) for name in hosts}

    timer = threading.Timer(args.lifetime, lambda: os._exit(0))
    timer.daemon = True
    timer.start()

    ports = {name: s.server_address[1] for name, s in servers.items()}
    print(json.dumps({"ready": True, "ca": ca, "ports": ports}), flush=True)
    for line in sys.stdin:
        if not line.strip():
            continue
        reply = answer(line)
        if reply is None:
            break
        print(json.dumps(reply), flush=True)
    os._exit(0)


if __name__ == "__main__":
    main()
