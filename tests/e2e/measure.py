#!/usr/bin/env python3
"""Measures figedit in a real window on a virtual X server, with public tools only:

- start-up: from starting the program to its first frame on the screen;
- idle CPU over ten seconds;
- CPU per pointer movement during a long drag of a figure, with 4 and with 1 000 figures,
  beside a trivial SDL2 program that presents a dirty rectangle of its window surface per
  movement (the floor: what the X server, SDL and the event itself cost);
- the time from an input event's arrival to the present that shows it (a key and a pointer
  movement), polled on the screen's pixels;
- peak memory (VmHWM) and what each figure adds to it.

    measure.py PROGRAM [--skip-floor]

Not a test: it prints figures for people to read, one "name: value" line each.
"""

import ctypes
import ctypes.util
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import GREEN, Figedit, XServer  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
SCREEN_W, SCREEN_H = 1600, 1200
# The window opens in the middle of the screen, unscaled.
WIN_X, WIN_Y = (SCREEN_W - 640) // 2, (SCREEN_H - 480) // 2
MOVE_GAP_S = 0.02  # longer than a refresh, so every movement is its own pass and frame


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def memory_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


class _XImageHead(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte))]


class X:
    """One pixel of the screen, cheap enough to poll every millisecond, and input through
    the XTEST extension, cheap enough to send hundreds of movements a second."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(_XImageHead)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        self.root = self.x11.XDefaultRootWindow(self.dpy)

    def pixel(self, x, y):
        image = self.x11.XGetImage(self.dpy, self.root, x, y, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
        b, g, r = image.contents.data[0], image.contents.data[1], image.contents.data[2]
        self.x11.XFree(image.contents.data)
        self.x11.XFree(image)
        return (r, g, b)

    def move(self, x, y):
        """Moves the pointer to window coordinates (x, y)."""
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, WIN_X + x, WIN_Y + y, 0)
        self.x11.XSync(self.dpy, 0)

    def button(self, down):
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 1 if down else 0, 0)
        self.x11.XSync(self.dpy, 0)

    def key(self, name):
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x11.XSync(self.dpy, 0)


def wait_for(predicate, timeout):
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            return False
    return True


def quiet(process, seconds=0.3, timeout=20):
    """Waits until the process has used no CPU for the given time."""
    deadline = time.monotonic() + timeout
    last = cpu_seconds(process.pid)
    while time.monotonic() < deadline:
        time.sleep(seconds)
        now = cpu_seconds(process.pid)
        if now == last:
            return
        last = now


def drag_cpu(xs, process, start, moves):
    """CPU per movement of a long drag from start: button down, then back and forth."""
    x0, y0 = start
    xs.move(x0, y0)
    time.sleep(0.05)
    xs.button(True)
    time.sleep(0.05)
    quiet(process)
    before = cpu_seconds(process.pid)
    for i in range(moves):
        step = i % 80
        dx = step if step < 40 else 80 - step
        xs.move(x0 + dx, y0 + (i % 2))
        time.sleep(MOVE_GAP_S)
    time.sleep(0.3)
    used = cpu_seconds(process.pid) - before
    xs.button(False)
    time.sleep(0.05)
    return used / moves


def add_figures(xs, process, count):
    for i in range(count):
        xs.key("lrce"[i % 4])
        if i % 50 == 49:
            time.sleep(0.01)
    quiet(process)


def latency_ms(xs, trials):
    """From sending an input event to its frame on the screen, for b (a new background,
    seen in an empty corner) and for a movement (the pointer square at its new place)."""
    keys, moves = [], []
    corner = (WIN_X + 600, WIN_Y + 120)
    for i in range(trials):
        before = xs.pixel(*corner)
        began = time.monotonic()
        xs.key("b")
        if wait_for(lambda: xs.pixel(*corner) != before, 2):
            keys.append((time.monotonic() - began) * 1000)
        time.sleep(0.05)
    for i in range(trials):
        px, py = 560 - 10 * (i % 20), 400 - 10 * (i // 20)
        began = time.monotonic()
        xs.move(px, py)
        # The pointer square's top-left corner, white once it is shown.
        if wait_for(lambda: xs.pixel(WIN_X + px - 4, WIN_Y + py - 4) == (255, 255, 255), 2):
            moves.append((time.monotonic() - began) * 1000)
        time.sleep(0.05)
    return keys, moves


FLOOR_SOURCE = r"""
#include <SDL.h>
/* A window that, per pointer movement, fills a small rectangle of its surface and presents
   only that rectangle. */
int main(void) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640,
                                   480, 0);
  if (!w) return 1;
  SDL_Surface* s = SDL_GetWindowSurface(w);
  SDL_FillRect(s, NULL, 0);
  SDL_UpdateWindowSurface(w);
  SDL_Event e;
  Uint32 colour = 0x00FFFFFF;
  while (SDL_WaitEvent(&e)) {
    if (e.type == SDL_QUIT) break;
    if (e.type == SDL_MOUSEMOTION) {
      SDL_Rect r = {e.motion.x - 4, e.motion.y - 4, 9, 9};
      SDL_FillRect(s, &r, colour ^= 0x00FF00FF);
      SDL_UpdateWindowSurfaceRects(w, &r, 1);
    }
  }
  SDL_Quit();
  return 0;
}
"""


def floor_cpu(x, xs, moves):
    compiler = shutil.which("cc") or shutil.which("gcc")
    if compiler is None:
        return None
    with tempfile.TemporaryDirectory() as work:
        source, program = os.path.join(work, "floor.c"), os.path.join(work, "floor")
        with open(source, "w") as f:
            f.write(FLOOR_SOURCE)
        flags = subprocess.run(["sdl2-config", "--cflags", "--libs"], capture_output=True,
                               text=True)
        if flags.returncode != 0:
            return None
        built = subprocess.run([compiler, "-O2", source, "-o", program, *flags.stdout.split()],
                               capture_output=True)
        if built.returncode != 0:
            return None
        # The window surface itself, not a software-GL texture that SDL would make of it.
        env = dict(x.env, SDL_FRAMEBUFFER_ACCELERATION="0")
        process = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL)
        try:
            time.sleep(1)
            quiet(process)
            before = cpu_seconds(process.pid)
            for i in range(moves):
                xs.move(100 + (i % 300), 100 + (i % 2))
                time.sleep(MOVE_GAP_S)
            time.sleep(0.3)
            return (cpu_seconds(process.pid) - before) / moves
        finally:
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=10)


def main():
    program = os.path.abspath(sys.argv[1])
    skip_floor = "--skip-floor" in sys.argv[2:]
    with XServer(SCREEN_W, SCREEN_H) as x:
        xs = X(x.display)
        square = (WIN_X + 20, WIN_Y + 20)
        starts = []
        for _ in range(7):
            began = time.monotonic()
            process = subprocess.Popen([program], env=x.env, stdin=subprocess.DEVNULL)
            while xs.pixel(*square) != GREEN:
                if time.monotonic() - began > 10:
                    raise SystemExit("no first frame within 10 s")
                time.sleep(0.001)
            starts.append(time.monotonic() - began)
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=10)
        starts.sort()
        print(f"start to first frame: median {starts[3] * 1000:.0f} ms "
              f"(best {starts[0] * 1000:.0f}, worst {starts[-1] * 1000:.0f})")

        moves = 400
        if not skip_floor:
            floor = floor_cpu(x, xs, moves)
            if floor is not None:
                print(f"floor, a trivial SDL2 program presenting a dirty rectangle: "
                      f"{floor * 1000:.3f} ms of CPU a movement")

        app = Figedit(program, x)
        try:
            pid = app.process.pid
            add_figures(xs, app.process, 4)
            time.sleep(1)
            before = cpu_seconds(pid)
            time.sleep(10)
            idle = cpu_seconds(pid) - before
            print(f"idle for 10 s: {idle:.2f} s of CPU ({idle * 10:.1f} %)")
            rss_small = memory_kib(pid, "VmRSS")

            # The figures lie near the middle; a press there picks the newest it hits.
            per_move = drag_cpu(xs, app.process, (320, 240), moves)
            print(f"drag with 4 figures: {per_move * 1000:.3f} ms of CPU a movement "
                  f"({moves} movements, poll, redraw and present each)")

            keys, pointer = latency_ms(xs, 40)
            print(f"input to frame on the screen: key b median {statistics.median(keys):.2f} ms, "
                  f"pointer movement median {statistics.median(pointer):.2f} ms "
                  f"({len(keys)} and {len(pointer)} trials)")

            add_figures(xs, app.process, 1000)
            per_move = drag_cpu(xs, app.process, (320, 240), moves)
            print(f"drag with 1004 figures: {per_move * 1000:.3f} ms of CPU a movement")
            keys, pointer = latency_ms(xs, 20)
            print(f"input to frame with 1004 figures: key b median "
                  f"{statistics.median(keys):.2f} ms, pointer movement median "
                  f"{statistics.median(pointer):.2f} ms")

            rss_large = memory_kib(pid, "VmRSS")
            peak = memory_kib(pid, "VmHWM")
            print(f"peak memory: {peak / 1024:.1f} MB; each figure adds "
                  f"{(rss_large - rss_small) * 1024 / 1000:.0f} bytes (resident, 4 to 1004 figures)")
            app.keys("Escape")
            app.wait_exit()
        finally:
            app.kill()


if __name__ == "__main__":
    main()
