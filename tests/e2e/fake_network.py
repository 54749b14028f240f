"""The program's outside world on 127.0.0.1 for end-to-end tests: the game platform's
hosts (tests/support/fake_https_hosts.py), the moderation web service
(web/tests/fake-service over HTTPS) and an update host, all with certificates of one test
CA, and the network file that points the test build at them."""

import json
import os
import ssl
import subprocess
import sys
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from fake_https_hosts import make_certificates  # noqa: E402

WEB_API = "api.tavrin.app"
PLATFORM_HOSTS = ["users.roproxy.com", "users.roblox.com", "thumbnails.roproxy.com", "thumbnails.roblox.com",
                  "updates.tavrin.app", "tavrin.app"]


def stop_child(process):
    """Ends a fake that stops when its standard input closes; kills it if it does not."""
    if process.poll() is None:
        try:
            process.stdin.close()
            process.wait(5)
        except (OSError, subprocess.TimeoutExpired):
            process.kill()
            process.wait()

class PlatformHosts:
    """The line protocol of fake_https_hosts.py."""

    def __init__(self, folder):
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(ROOT, "tests", "support", "fake_https_hosts.py"), "--dir", folder,
             "--hosts", ",".join(PLATFORM_HOSTS), "--reuse-certs", "--lifetime", "600"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        ready = json.loads(self.process.stdout.readline() or "{}")
        if not ready.get("ready"):
            raise RuntimeError("the fake platform hosts did not start")
        self.ports = ready["ports"]

    def send(self, command):
        self.process.stdin.write(json.dumps(command) + "\n")
        self.process.stdin.flush()
        return json.loads(self.process.stdout.readline())

    def route(self, host, method, path, *replies):
        assert self.send({"op": "route", "host": host, "method": method, "path": path, "replies": list(replies)})["ok"]

    def requests(self):
        return self.send({"op": "requests"})["requests"]

    def stop(self):
        stop_child(self.process)


class WebService:
    """web/tests/fake-service over HTTPS; `control` calls its /__control/ routes."""

    def __init__(self, cert, key, ca):
        self.process = subprocess.Popen(
            ["node", os.path.join(ROOT, "web", "tests", "fake-service", "https-server.mjs"), cert, key],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError("the fake web service did not start")
        self.port = json.loads(line)["port"]
        self.context = ssl.create_default_context(cafile=ca)

    def control(self, route, body=None):
        request = urllib.request.Request(f"https://127.0.0.1:{self.port}/__control/{route}", method="POST",
                                         data=json.dumps(body or {}).encode(),
                                         headers={"content-type": "application/json"})
        with urllib.request.urlopen(request, context=self.context, timeout=10) as answer:
            return json.loads(answer.read())

    def requests(self):
        return self.control("requests")["requests"]

    def stop(self):
        stop_child(self.process)


class FakeNetwork:
    def __init__(self, folder):
        os.makedirs(folder, exist_ok=True)
        self.ca, self.cert, self.key = make_certificates(folder, [WEB_API, *PLATFORM_HOSTS])
        self.platform = PlatformHosts(folder)
        try:
            self.service = WebService(self.cert, self.key, self.ca)
        except Exception:
            self.platform.stop()
            raise
        self.file = os.path.join(folder, "network.json")
        connect_to = [f"{WEB_API}:443:127.0.0.1:{self.service.port}"]
        connect_to += [f"{host}:443:127.0.0.1:{port}" for host, port in self.platform.ports.items()]
        with open(self.file, "w") as f:
            json.dump({"caFile": self.ca, "connectTo": connect_to}, f)

    def stop(self):
        self.service.stop()
        self.platform.stop()
