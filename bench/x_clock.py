"""A small X client of the benchmarks' own (libX11 and XTEST through ctypes): presses keys
without starting a helper process, reads the X server's clock, and waits for a window to
be mapped or unmapped. Times are the server's milliseconds, the clock that stamps key
events, so "from the press" starts at the key event itself.

    clock = XClock(display)
    pressed = clock.press("ctrl+shift+x")      # server time of the key event
    clock.watch(window_id)
    shown = clock.wait_mapped(window_id, 10)   # server time once the window is mapped
"""

import ctypes
import ctypes.util
import select
import time
from collections import deque

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")

_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XCreateSimpleWindow.restype = ctypes.c_ulong
_x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
_x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_x11.XInternAtom.restype = ctypes.c_ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                 ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

_STRUCTURE_NOTIFY = 1 << 17
_PROPERTY_CHANGE = 1 << 22
_UNMAP_NOTIFY, _MAP_NOTIFY, _PROPERTY_NOTIFY = 18, 19, 28
_XA_STRING, _PROP_MODE_APPEND = 31, 2
_KEY_NAMES = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "super": "Super_L"}


class _Event(ctypes.Structure):
    # XEvent is a union of 24 longs; the fields read here sit at these places on x86_64.
    _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_long),
                ("display", ctypes.c_void_p), ("w1", ctypes.c_ulong), ("w2", ctypes.c_ulong), ("w3", ctypes.c_ulong),
                ("rest", ctypes.c_long * 17)]


class XClock:
    def __init__(self, display):
        self._dpy = _x11.XOpenDisplay(display.encode())
        if not self._dpy:
            raise RuntimeError(f"cannot open display {display}")
        root = _x11.XDefaultRootWindow(self._dpy)
        self._stamp_window = _x11.XCreateSimpleWindow(self._dpy, root, 0, 0, 1, 1, 0, 0, 0)
        _x11.XSelectInput(self._dpy, self._stamp_window, _PROPERTY_CHANGE)
        self._stamp_atom = _x11.XInternAtom(self._dpy, b"BENCH_CLOCK", 0)
        self._fd = _x11.XConnectionNumber(self._dpy)
        self._changes = deque()  # (window, mapped) in the order the server sent them
        _x11.XSync(self._dpy, 0)

    def close(self):
        _x11.XCloseDisplay(self._dpy)

    def _stamp(self):
        _x11.XChangeProperty(self._dpy, self._stamp_window, self._stamp_atom, _XA_STRING, 8, _PROP_MODE_APPEND, b"", 0)

    def _next_stamp(self, timeout=5.0):
        """The server time of the next property change on the stamp window; map changes
        read on the way are remembered."""
        deadline = time.monotonic() + timeout
        event = _Event()
        while True:
            while _x11.XPending(self._dpy):
                _x11.XNextEvent(self._dpy, ctypes.byref(event))
                if event.type == _PROPERTY_NOTIFY and event.w1 == self._stamp_window:
                    return event.w3  # PropertyEvent: window, atom, time
                self._note(event)
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("the X server did not answer")
            select.select([self._fd], [], [], left)

    def _note(self, event):
        if event.type in (_MAP_NOTIFY, _UNMAP_NOTIFY):
            self._changes.append((event.w2, event.type == _MAP_NOTIFY))  # XMapEvent: event, window

    def now(self):
        """The X server's clock, milliseconds."""
        self._stamp()
        _x11.XFlush(self._dpy)
        return self._next_stamp()

    def press(self, chord):
        """Presses and releases a chord such as "ctrl+shift+x"; returns the server time of
        the key presses (they are queued between two clock readings in the same request
        stream, normally in the same millisecond)."""
        codes = []
        for name in chord.split("+"):
            code = _x11.XKeysymToKeycode(self._dpy, _x11.XStringToKeysym(_KEY_NAMES.get(name, name).encode()))
            if not code:
                raise ValueError(f"no key code for {name}")
            codes.append(code)
        self._stamp()
        for code in codes:
            _xtst.XTestFakeKeyEvent(self._dpy, code, 1, 0)
        self._stamp()
        for code in reversed(codes):
            _xtst.XTestFakeKeyEvent(self._dpy, code, 0, 0)
        _x11.XFlush(self._dpy)
        self._next_stamp()
        return self._next_stamp()

    def watch(self, window):
        """Map and unmap changes of `window` are followed from now on."""
        _x11.XSelectInput(self._dpy, window, _STRUCTURE_NOTIFY)
        _x11.XSync(self._dpy, 0)

    def wait_mapped(self, window, timeout, mapped=True):
        """Waits until `window` is mapped (or unmapped); returns the server time read right
        after the change was seen, an upper bound of when it happened."""
        deadline = time.monotonic() + timeout
        event = _Event()
        while True:
            while self._changes:
                if self._changes.popleft() == (window, mapped):
                    return self.now()
            while _x11.XPending(self._dpy):
                _x11.XNextEvent(self._dpy, ctypes.byref(event))
                self._note(event)
            if self._changes:
                continue
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"window {window:#x} was not {'mapped' if mapped else 'unmapped'}")
            select.select([self._fd], [], [], left)
