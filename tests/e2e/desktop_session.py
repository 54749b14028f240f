"""A private X display, window manager and session bus for end-to-end tests, and a
handle on one running Tavrin with its own HOME and XDG folders."""

import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


HERE = os.path.dirname(os.path.abspath(__file__))


def default_binary():
    """TAVRIN_BINARY, else the test build of the program in build/ (the release build has no
    test control socket)."""
    if os.environ.get("TAVRIN_BINARY"):
        return os.environ["TAVRIN_BINARY"]
    return os.path.join(os.path.dirname(os.path.dirname(HERE)), "build", "src", "tavrin_under_test")


def sample_settings(**behaviour):
    """A whole settings file as the program writes it: capture on, nothing that reaches out
    (no look-up, notifications, sounds or presence), with the given behaviour fields changed."""
    settings = {
        "capture": {"width": 300, "height": 100, "displayId": None},
        "behaviour": {"captureEnabled": True, "verifyWithRoblox": False, "copyOnDetect": False, "dismissAfterMs": 0,
                      "closeToTray": True, "overlayPosition": "topCenter", "keepHistory": True, "autoShift": "off",
                      "alertSounds": False, "desktopNotifications": False, "richPresence": False,
                      "hideServer": False, "dingPunishments": False, "dingShifts": False, "dingVolume": 60,
                      "onlyOverRoblox": True, "debugLog": False, "alerts": []},
    }
    settings["behaviour"].update(behaviour)
    return settings


def wait_until(predicate, timeout, step=0.02, what="condition"):
    """The predicate's first true value; `what` names what was awaited, or is called at the
    time-out to describe what was seen last."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    raise TimeoutError(f"timed out waiting for {what() if callable(what) else what}")


class DesktopSession:
    """Xvfb on a free display, openbox, and a hermetic session bus (or, with
    own_bus=False, the session bus of the environment, such as the keyring's of
    tests/support/with-keyring); with compositor=True also xcompmgr, so that transparent
    windows show what is behind them."""

    def __init__(self, window_manager=True, own_bus=True, compositor=False):
        self.root = tempfile.mkdtemp(prefix="tavrin-e2e-")
        self.processes = []
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(xvfb)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        if own_bus:
            config = os.path.join(self.root, "bus.conf")
            with open(config, "w") as f:
                f.write(BUS_CONFIG)
            bus = subprocess.Popen(["dbus-daemon", "--config-file", config, "--print-address=1", "--nofork"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            self.processes.append(bus)
            self.bus_address = bus.stdout.readline().strip()
        else:
            self.bus_address = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        self.env = dict(os.environ, DISPLAY=self.display, DBUS_SESSION_BUS_ADDRESS=self.bus_address, NO_AT_BRIDGE="1",
                        GTK_A11Y="none")
        if window_manager:
            wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
            self.processes.append(wm)
            wait_until(lambda: subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                              capture_output=True, text=True).stdout.find("window id") >= 0,
                       10, what="the window manager")
        if compositor:
            self.processes.append(subprocess.Popen(["xcompmgr", "-n"], env=self.env, stdout=subprocess.DEVNULL,
                                                   stderr=subprocess.DEVNULL))

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


class Tavrin:
    """One program with its own folders; `call` talks to its test control socket. `prefix`
    goes before the program's command line (such as setpriv, to run it as another user)."""

    def __init__(self, session, binary=None, settings=None, network=None, env=None, prefix=None):
        binary = binary or default_binary()
        self.session = session
        self.binary = binary
        self.prefix = list(prefix or [])
        self.home = tempfile.mkdtemp(prefix="home-", dir=session.root)
        self.folders = {name: os.path.join(self.home, name) for name in ("home", "config", "data", "cache", "runtime")}
        for path in self.folders.values():
            os.makedirs(path, mode=0o700, exist_ok=True)
        if settings is not None:
            folder = os.path.join(self.folders["config"], "app.tavrin.desk")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "settings.json"), "w") as f:
                json.dump(settings, f)
        self.control_path = os.path.join(self.home, "control.sock")
        self.env = dict(session.env, HOME=self.folders["home"], XDG_CONFIG_HOME=self.folders["config"],
                        XDG_DATA_HOME=self.folders["data"], XDG_CACHE_HOME=self.folders["cache"],
                        XDG_RUNTIME_DIR=self.folders["runtime"], TAVRIN_TEST_CONTROL=self.control_path)
        if network:
            self.env["TAVRIN_TEST_NETWORK"] = network
        self.env.update(env or {})
        self.stderr_path = os.path.join(self.home, "stderr.txt")
        self.process = None
        self.control = None

    def launch(self, *args):
        """Starts the program and returns at once; a program without the test control
        socket (the released one) is started this way only."""
        if os.path.exists(self.control_path):
            os.unlink(self.control_path)
        with open(self.stderr_path, "ab") as stderr:
            self.process = subprocess.Popen([*self.prefix, self.binary, *args], env=self.env, stdout=subprocess.DEVNULL,
                                            stderr=stderr)
        return self

    def start(self, *args):
        """Starts the program (again, with the same folders, after it ended)."""
        self.launch(*args)
        wait_until(lambda: os.path.exists(self.control_path) or self.process.poll() is not None, 20,
                   what="the test control socket")
        if self.process.poll() is not None:
            raise RuntimeError(f"Tavrin ended with {self.process.returncode}")
        self.control = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        wait_until(lambda: self.control.connect_ex(self.control_path) == 0, 10, what="connecting to the control socket")
        self.reader = self.control.makefile("r")
        return self

    def launch_again(self, *args, timeout=20):
        """A second launch with the same folders; returns its exit code."""
        return subprocess.run([*self.prefix, self.binary, *args], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=timeout).returncode

    def call(self, request, timeout=20):
        self.control.settimeout(timeout)
        self.control.sendall((json.dumps(request) + "\n").encode())
        answer = json.loads(self.reader.readline())
        return answer

    def wait_loaded(self, label="main", timeout=20):
        wait_until(lambda: self.call({"op": "loaded", "label": label})["value"], timeout, step=0.005,
                   what=f"page {label} to load")

    def eval(self, body, label="main", timeout=20):
        """Runs an async function body in a page; returns its JSON result."""
        answer = self.call({"op": "eval", "label": label, "body": body}, timeout)
        if not answer["ok"]:
            raise RuntimeError(f"script failed: {answer['value']}")
        return answer["value"]

    def invoke(self, command, args=None, label="main"):
        """{"ok": true, "value": ...} or {"ok": false, "error": "..."} as the page saw it."""
        body = ("try { return {ok: true, value: await window.__TAVRIN__.invoke(%s, %s)}; }"
                " catch (error) { return {ok: false, error: error}; }") % (json.dumps(command), json.dumps(args or {}))
        return self.eval(body, label)

    def geometry(self, label="main"):
        return self.call({"op": "geometry", "label": label})["value"]

    def log_lines(self):
        return self.invoke("diagnostic_log")["value"]

    def wait_exit(self, timeout):
        """The exit code once the program has ended by itself."""
        code = self.process.wait(timeout)
        if self.control:
            self.control.close()
            self.control = None
        return code

    def stop(self):
        if self.control:
            self.control.close()
            self.control = None
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def descendants(self):
        """The process ids of every process below the program, such as its web processes."""
        parents = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
            except OSError:
                continue
            parents[int(entry)] = int(stat[stat.rindex(")") + 2:].split()[1])
        found, frontier = [], [self.process.pid]
        while frontier:
            parent = frontier.pop()
            children = [pid for pid, ppid in parents.items() if ppid == parent]
            found += children
            frontier += children
        return found

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")
