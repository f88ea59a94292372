#!/usr/bin/env python3
"""One start of voran-launcher, timed from the moment it is started.

Prints "hello_ms window_ms hello_cpu_ms window_cpu_ms": the wall-clock moments and the
processor time the launcher process (all its threads) had used by then. On a machine other work
keeps busy the wall clock grows with the load, while the processor time stays near what the
start itself costs. The Engine's hello is asked every 2 ms over a plain socket and the
window is seen through the X server's own MapNotify event on the root window, so the measuring
process starts no other programs while the launcher starts (a curl or xdotool per poll would
compete with it for the processor and see the moments only to within their own start-up).

    measure.py LAUNCHER HOME [timeout_s]
"""
import ctypes
import ctypes.util
import os
import select
import signal
import socket
import subprocess
import sys
import time

HELLO = b"GET /__vl/hello HTTP/1.1\r\nHost: 127.0.0.1:17871\r\nConnection: close\r\n\r\n"
TITLE = b"VORAN Launcher"
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 24)]


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


def open_x():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("measure.py: no X display")
    x11.XSelectInput(display, x11.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY_MASK)
    x11.XFlush(display)
    return x11, display


def launcher_mapped(x11, display):
    """True once a top-level window titled like the Launcher Window was mapped."""
    event = XEvent()
    while x11.XPending(display):
        x11.XNextEvent(display, ctypes.byref(event))
        if event.type != MAP_NOTIFY:
            continue
        window = ctypes.cast(ctypes.byref(event), ctypes.POINTER(XMapEvent)).contents.window
        # GTK names the window before it maps it; the name is read once the map is seen.
        name = ctypes.c_char_p()
        if x11.XFetchName(display, window, ctypes.byref(name)) and name.value and TITLE in name.value:
            return True
    return False


def hello_answers():
    try:
        with socket.create_connection(("127.0.0.1", 17871), timeout=0.2) as s:
            s.sendall(HELLO)
            return s.recv(64).startswith(b"HTTP/1.1 200")
    except OSError:
        return False


TICK_MS = 1000 / os.sysconf("SC_CLK_TCK")


def cpu_ms(pid):
    """Processor time (user + system) the process has used so far."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return round((int(fields[11]) + int(fields[12])) * TICK_MS)
    except (OSError, IndexError, ValueError):
        return 99999


def main():
    launcher, home = sys.argv[1], sys.argv[2]
    timeout = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    x11, display = open_x()
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/.local/share", XDG_CONFIG_HOME=home + "/.config")
    with open(os.path.join(home, "launcher.log"), "ab") as log:
        start = time.monotonic()
        child = subprocess.Popen([launcher], env=env, stdout=log, stderr=log)
    hello = window = None
    hello_cpu = window_cpu = 99999
    try:
        while (hello is None or window is None) and time.monotonic() - start < timeout:
            now = time.monotonic()
            if window is None and launcher_mapped(x11, display):
                window, window_cpu = now, cpu_ms(child.pid)
            if hello is None and hello_answers():
                hello, hello_cpu = now, cpu_ms(child.pid)
            if child.poll() is not None:
                break
            select.select([x11.XConnectionNumber(display)], [], [], 0.002)
    finally:
        child.send_signal(signal.SIGTERM)
        try:
            child.wait(5)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
    ms = lambda t: 99999 if t is None else round((t - start) * 1000)
    print(ms(hello), ms(window), hello_cpu, window_cpu)


if __name__ == "__main__":
    main()
