#!/usr/bin/env python3
"""Measures figedit in a real window on a virtual X server: the time from starting the
program to its first frame on the screen, the CPU it uses over ten idle seconds, and the CPU
per frame while the pointer moves (every movement redraws and presents a frame).

    measure.py PROGRAM

Not a test: it prints figures for people to read.
"""

import ctypes
import ctypes.util
import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import GREEN, Figedit, XServer  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


class RootPixel:
    """Reads one pixel of the X screen, cheaply enough to poll every millisecond."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(_XImageHead)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        self.root = self.x11.XDefaultRootWindow(self.dpy)

    def __call__(self, x, y):
        image = self.x11.XGetImage(self.dpy, self.root, x, y, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
        b, g, r = image.contents.data[0], image.contents.data[1], image.contents.data[2]
        self.x11.XFree(image.contents.data)
        self.x11.XFree(image)
        return (r, g, b)


class _XImageHead(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte))]


def main():
    program = os.path.abspath(sys.argv[1])
    with XServer(1600, 1200) as x:
        # figedit's window opens in the middle of the screen; its colour square turns green
        # with the first frame.
        pixel = RootPixel(x.display)
        square = ((1600 - 640) // 2 + 20, (1200 - 480) // 2 + 20)
        starts = []
        for _ in range(7):
            began = time.monotonic()
            process = subprocess.Popen([program], env=x.env, stdin=subprocess.DEVNULL)
            while pixel(*square) != GREEN:
                if time.monotonic() - began > 10:
                    raise SystemExit("no first frame within 10 s")
                time.sleep(0.001)
            starts.append(time.monotonic() - began)
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=10)
        starts.sort()
        print(f"start to first frame: median {starts[3] * 1000:.0f} ms "
              f"(best {starts[0] * 1000:.0f}, worst {starts[-1] * 1000:.0f})")

        app = Figedit(program, x)
        try:
            app.keys("l", "r", "c", "e")
            time.sleep(1)
            before = cpu_seconds(app.process.pid)
            time.sleep(10)
            idle = cpu_seconds(app.process.pid) - before
            print(f"idle for 10 s: {idle:.2f} s of CPU ({idle * 10:.1f} %)")

            moves = 300
            before = cpu_seconds(app.process.pid)
            began = time.monotonic()
            for i in range(moves):
                x.xdotool("mousemove", "--window", app.window, 100 + i, 100 + i % 50)
            elapsed = time.monotonic() - began
            time.sleep(0.5)
            busy = cpu_seconds(app.process.pid) - before
            print(f"{moves} pointer movements in {elapsed:.1f} s: {busy:.2f} s of CPU, "
                  f"{busy / moves * 1000:.2f} ms a movement (poll, redraw and present)")
            app.keys("Escape")
            app.wait_exit()
        finally:
            app.kill()


if __name__ == "__main__":
    main()
