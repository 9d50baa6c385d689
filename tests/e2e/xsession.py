"""A virtual X server, the figedit window on it, and the means to drive and read it.

Used by the end-to-end tests: Xvfb picks a free display itself (-displayfd), xdotool types
and clicks as a person would through the XTEST extension, and xwd reads the window's pixels.
Everything has a time limit, so a test fails instead of hanging.
"""

import ctypes
import ctypes.util
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SCREEN_W, SCREEN_H = 640, 480

# The VGA colours the tests look for.
BLACK = (0x00, 0x00, 0x00)
GREEN = (0x00, 0xAA, 0x00)
CYAN = (0x00, 0xAA, 0xAA)
DARK_GREY = (0x55, 0x55, 0x55)
LIGHT_BLUE = (0x55, 0x55, 0xFF)
WHITE = (0xFF, 0xFF, 0xFF)

# Screen areas of the editor.
COLOUR_SQUARE = (10, 10, 30, 30)
STATUS_LINE = (10, 450, 210, 470)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(predicate, timeout, what):
    """Polls predicate until it gives a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.05)


class Picture:
    """Pixels of a window as (r, g, b) tuples, row by row."""

    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows

    def at(self, x, y):
        return self.rows[y][x]

    def points(self, colour, box=None):
        """The set of (x, y) of one colour, within box (x1, y1, x2, y2 inclusive) if given."""
        x1, y1, x2, y2 = box or (0, 0, self.width - 1, self.height - 1)
        found = set()
        for y in range(max(0, y1), min(self.height - 1, y2) + 1):
            row = self.rows[y]
            for x in range(max(0, x1), min(self.width - 1, x2) + 1):
                if row[x] == colour:
                    found.add((x, y))
        return found

    def colours(self, box=None):
        x1, y1, x2, y2 = box or (0, 0, self.width - 1, self.height - 1)
        counts = {}
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                c = self.rows[y][x]
                counts[c] = counts.get(c, 0) + 1
        return counts

    def downscaled(self, factor):
        """The picture at 1/factor size, checking every factor x factor block is one colour."""
        rows = []
        for y in range(0, self.height - self.height % factor, factor):
            row = self.rows[y][0:self.width - self.width % factor:factor]
            for j in range(factor):
                line = self.rows[y + j]
                for i in range(factor):
                    if line[i:self.width - self.width % factor:factor] != row:
                        check(False, f"a {factor} x {factor} block in rows {y}.. is not one colour")
            rows.append(row)
        return Picture(len(rows[0]), len(rows), rows)

    def save_png(self, path):
        raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in self.rows)
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                    + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def parse_xwd(data):
    """A Picture from an xwd dump of a TrueColor window (24 or 32 bits a pixel)."""
    fields = struct.unpack(">25I", data[:100])
    (header_size, _version, pixmap_format, _depth, width, height, _xoffset, byte_order,
     _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual_class,
     red_mask, green_mask, blue_mask, _bits_per_rgb, _entries, ncolors) = fields[:20]
    check(pixmap_format == 2, "xwd: not a ZPixmap")
    check(bits_per_pixel in (24, 32), f"xwd: {bits_per_pixel} bits a pixel")
    offset = header_size + ncolors * 12
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def shift_of(mask):
        return (mask & -mask).bit_length() - 1

    rs, gs, bs = shift_of(red_mask), shift_of(green_mask), shift_of(blue_mask)
    if step == 4 and order == "little" and (rs, gs, bs) == (16, 8, 0):
        # The usual layout, bytes B G R X: sliced in bulk, which is many times faster.
        rows = []
        for y in range(height):
            at = offset + y * bytes_per_line
            line = data[at: at + width * 4]
            rows.append(list(zip(line[2::4], line[1::4], line[0::4])))
        return Picture(width, height, rows)
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * step]
        row = []
        for x in range(0, width * step, step):
            v = int.from_bytes(line[x:x + step], order)
            row.append(((v & red_mask) >> rs, (v & green_mask) >> gs, (v & blue_mask) >> bs))
        rows.append(row)
    return Picture(width, height, rows)


class XServer:
    """Xvfb on a display number it chooses itself; no resets between clients. With the class
    hook with_window_manager set, openbox runs on it (full screen needs a window manager)."""

    with_window_manager = False

    def __init__(self, width=1600, height=1200):
        self.size = (width, height)
        self.window_manager = None
        read_fd, write_fd = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
             "-noreset", "-nolisten", "tcp"],
            pass_fds=[write_fd], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.close()
                raise Failure("Xvfb did not start")
            chunk = os.read(read_fd, 16)
            if not chunk:
                self.close()
                raise Failure("Xvfb did not report its display")
            number += chunk
        os.close(read_fd)
        self.display = ":" + number.decode().strip()
        # A plain figedit keeps its session in the state folder: a scratch one of the server's,
        # so no test writes into the home of whoever runs it.
        self.state_home = tempfile.mkdtemp(prefix="figedit-state-")
        self.env = dict(os.environ, DISPLAY=self.display, XDG_STATE_HOME=self.state_home)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("FIGEDIT_KEEP", None)
        if XServer.with_window_manager:
            try:
                self.window_manager = start_window_manager(self)
            except BaseException:
                self.close()
                raise

    def run(self, *args, timeout=10):
        result = subprocess.run(list(args), env=self.env, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=timeout)
        return result

    def xdotool(self, *args, timeout=10):
        result = self.run("xdotool", *[str(a) for a in args], timeout=timeout)
        check(result.returncode == 0,
              f"xdotool {' '.join(map(str, args))} failed: {result.stderr.decode()}")
        return result.stdout.decode()

    def pointer(self):
        """Where the host pointer is on the screen."""
        out = self.xdotool("getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    def close(self):
        if getattr(self, "state_home", None):
            shutil.rmtree(self.state_home, ignore_errors=True)
            self.state_home = None
        if self.window_manager is not None and self.window_manager.poll() is None:
            self.window_manager.terminate()
            self.window_manager.wait(timeout=10)
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Figedit:
    """The program in a window on an X server, with standard input at its end.

    Class-wide hooks let another test run the same scenes differently: extra_args are added
    to every command line (say, --record FILE); when pictures_before_esc is a list, the
    settled picture of the window is appended to it before each Esc is typed; with
    full_screen set, F11 puts each window in full screen once it shows its first frame, and
    from then on move() and picture() speak in the editor's 640 x 480 pixels, mapped to
    the scaled, centred picture on the screen."""

    extra_args = []
    pictures_before_esc = None
    full_screen = False

    def __init__(self, program, x, env=None, shell_prefix=None, args=(), window_timeout=15,
                 green_square=True):
        """shell_prefix, when given, is bash run before the program in the same process
        (for instance a ulimit), which then execs it. window_timeout bounds the wait for the
        window (a large drawing is replayed before it opens)."""
        self.x = x
        self.view = None  # (left, top, scale) of the picture in full screen
        self.stderr = tempfile.TemporaryFile()
        args = list(args) + list(Figedit.extra_args)
        argv = [program, *args]
        if shell_prefix:
            argv = ["bash", "-c", shell_prefix + ' && exec "$0" "$@"', program, *args]
        self.process = subprocess.Popen(argv, env=env or x.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=self.stderr)
        self.window = None
        deadline = time.monotonic() + window_timeout
        while self.window is None:
            check(self.process.poll() is None,
                  f"figedit ended early with {self.process.returncode}: {self.error_text()}")
            check(time.monotonic() < deadline, "the figedit window did not appear")
            found = x.run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid),
                          "--class", "figedit")
            ids = found.stdout.decode().split()
            if ids:
                self.window = ids[0]
            else:
                time.sleep(0.05)
        x.xdotool("windowfocus", "--sync", self.window)
        # The first frame is on the screen once the colour square shows.
        if green_square:
            wait_until(lambda: self.picture().at(20, 20) == GREEN, 10, "the first frame")
        if Figedit.full_screen:
            before = self.host_pointer_inside()
            x.xdotool("key", "F11")
            wait_until(lambda: self.geometry() == x.size, 10, "full screen")
            scale = min(x.size[0] // SCREEN_W, x.size[1] // SCREEN_H)
            left, top = (x.size[0] - scale * SCREEN_W) // 2, (x.size[1] - scale * SCREEN_H) // 2
            self.view = (left, top, scale)
            if before is not None:
                # The switch puts the pointer back over the same picture pixel; a move made
                # before that would be undone by it.
                want = (left + scale * before[0], top + scale * before[1])
                wait_until(lambda: x.pointer() == want, 10, "the pointer kept by full screen")

            def full_frame():
                try:  # until the first frame at the new size, the picture is not yet scaled
                    return self.picture().at(20, 20) == GREEN
                except Failure:
                    return False

            wait_until(full_frame, 10, "the full-screen frame")

    def error_text(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    def place(self):
        """The window's top-left pixel on the screen (its inside, without a frame)."""
        out = self.x.run("xwininfo", "-id", self.window).stdout.decode()
        values = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
        return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])

    def host_pointer_inside(self):
        """The host pointer's position in the window, or None when it is outside."""
        px, py = self.x.pointer()
        left, top = self.place()
        width, height = self.geometry()
        inside = 0 <= px - left < width and 0 <= py - top < height
        return (px - left, py - top) if inside else None

    def geometry(self):
        out = self.x.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def picture(self):
        result = self.x.run("xwd", "-silent", "-id", self.window)
        check(result.returncode == 0, f"xwd failed: {result.stderr.decode()}")
        picture = parse_xwd(result.stdout)
        if self.view is None:
            return picture
        left, top, scale = self.view
        inner = Picture(scale * SCREEN_W, scale * SCREEN_H,
                        [row[left:left + scale * SCREEN_W]
                         for row in picture.rows[top:top + scale * SCREEN_H]])
        return inner.downscaled(scale) if scale > 1 else inner

    def settled(self, predicate=None, timeout=20, what="the window to settle"):
        """A picture that two reads 0.1 s apart agree on and that predicate accepts."""
        last = [self.picture()]

        def stable():
            time.sleep(0.1)
            now = self.picture()
            same = now.rows == last[0].rows
            last[0] = now
            return now if same and (predicate is None or predicate(now)) else None

        return wait_until(stable, timeout, what)

    def keys(self, *names):
        for name in names:
            if name == "Escape" and Figedit.pictures_before_esc is not None:
                Figedit.pictures_before_esc.append(self.settled())
            self.x.xdotool("key", "--clearmodifiers", name)

    def move(self, x, y):
        if self.view is not None:
            left, top, scale = self.view
            x, y = left + scale * x, top + scale * y
        self.x.xdotool("mousemove", "--window", self.window, "--", x, y)

    def wait_exit(self, timeout=10):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"figedit did not end within {timeout} s")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def shifted(points, dx, dy):
    return {(x + dx, y + dy) for x, y in points}


def bounds(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def main(tests):
    """Runs the test named on the command line: NAME PROGRAM [ARTIFACT_DIR]."""
    if len(sys.argv) < 3 or sys.argv[1] not in tests:
        print(f"usage: {sys.argv[0]} {{{'|'.join(tests)}}} PROGRAM [ARTIFACT_DIR]")
        return 2
    name, program = sys.argv[1], os.path.abspath(sys.argv[2])
    try:
        result = tests[name](program)
    except Failure as failure:
        print(f"FAIL {name}: {failure}")
        return 1
    if result == "skip":
        return 77
    print(f"ok {name}")
    return 0


def no_pointer_here():
    """True when this machine has no pointing device outside a display server."""
    try:
        with open("/proc/bus/input/devices") as f:
            for line in f:
                if line.startswith("B: KEY="):
                    words = line.split("=", 1)[1].split()
                    bits = 0
                    for word in words:
                        bits = (bits << 64) | int(word, 16)
                    if bits >> 0x110 & 1:
                        return False
    except OSError:
        pass
    try:
        return not any(n.startswith("mouse") for n in os.listdir("/dev/input"))
    except OSError:
        return True


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _xlib():
    """libX11 through ctypes, with the prototypes of the calls the tests make."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    c_ulong_p = ctypes.POINTER(ctypes.c_ulong)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, c_ulong_p, c_ulong_p,
                               ctypes.POINTER(c_ulong_p), ctypes.POINTER(ctypes.c_uint)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_void_p, ctypes.c_int]
    return x11


class FakeWindowManager:
    """A window manager that says it does full screen and does nothing: the root names a
    check window that names itself, _NET_SUPPORTED lists _NET_WM_STATE_FULLSCREEN, and no
    request is ever answered. Lasts until close()."""

    def __init__(self, x):
        self.x11 = _xlib()
        self.dpy = self.x11.XOpenDisplay(x.display.encode())
        check(self.dpy, f"cannot open display {x.display}")
        x11, dpy = self.x11, self.dpy
        root = x11.XDefaultRootWindow(dpy)
        check_window = x11.XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0)
        xa_window, xa_atom, replace = 33, 4, 0

        def put(window, name, kind, values):
            data = (ctypes.c_ulong * len(values))(*values)
            x11.XChangeProperty(dpy, window, x11.XInternAtom(dpy, name, 0), kind, 32, replace,
                                data, len(values))

        put(root, b"_NET_SUPPORTING_WM_CHECK", xa_window, [check_window])
        put(check_window, b"_NET_SUPPORTING_WM_CHECK", xa_window, [check_window])
        put(root, b"_NET_SUPPORTED", xa_atom,
            [x11.XInternAtom(dpy, b"_NET_WM_STATE", 0),
             x11.XInternAtom(dpy, b"_NET_WM_STATE_FULLSCREEN", 0)])
        x11.XSync(dpy, 0)

    def close(self):
        if self.dpy:
            self.x11.XCloseDisplay(self.dpy)
            self.dpy = None


def start_window_manager(x, timeout=20):
    """openbox on the server, once it manages new windows. A window mapped while it starts
    can be left unmapped for good (and SDL then waits for its map for ever), so a probe window
    is mapped, again each half second, until openbox has put it in a frame."""
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=x.env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    x11 = _xlib()
    dpy = x11.XOpenDisplay(x.display.encode())
    try:
        check(dpy, f"cannot open display {x.display}")
        root = x11.XDefaultRootWindow(dpy)
        probe = x11.XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0)
        deadline = time.monotonic() + timeout
        framed = False
        while not framed:
            check(wm.poll() is None, f"openbox ended at start with {wm.returncode}")
            check(time.monotonic() < deadline, f"openbox did not manage a window in {timeout} s")
            # Mapped again after an unmap, so that openbox gets a request of its own to map it.
            x11.XUnmapWindow(dpy, probe)
            x11.XMapWindow(dpy, probe)
            x11.XFlush(dpy)
            for _ in range(10):
                time.sleep(0.05)
                parent, root_back = ctypes.c_ulong(), ctypes.c_ulong()
                children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
                x11.XQueryTree(dpy, probe, ctypes.byref(root_back), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count))
                if children:
                    x11.XFree(children)
                if parent.value != root:
                    framed = True
                    break
        x11.XDestroyWindow(dpy, probe)
        x11.XSync(dpy, 0)
    except BaseException:
        wm.terminate()
        wm.wait(timeout=10)
        raise
    finally:
        if dpy:
            x11.XCloseDisplay(dpy)
    return wm


def close_window(display, window):
    """Asks a window to close as a window manager does when its close button is pressed:
    a WM_DELETE_WINDOW message of the WM_PROTOCOLS kind."""
    x11 = _xlib()
    dpy = x11.XOpenDisplay(display.encode())
    check(dpy, f"cannot open display {display}")
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        check(x11.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(event)) != 0,
              "XSendEvent failed")
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)


def read_png(path):
    """A Picture from an 8-bit PNG, palette or RGB, not interlaced (what figedit writes)."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    at, idat, palette = 8, b"", None
    width = height = colour_type = 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            check(depth == 8 and colour_type in (2, 3) and interlace == 0,
                  f"{path}: depth {depth}, colour type {colour_type}, interlace {interlace}")
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    step = 1 if colour_type == 3 else 3
    stride = width * step
    rows, previous = [], bytes(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 0xFF
        previous = bytes(line)
        if colour_type == 3:
            rows.append([palette[v] for v in line])
        else:
            rows.append([tuple(line[i:i + 3]) for i in range(0, stride, 3)])
    return Picture(width, height, rows)


def first_difference(a, b):
    """None when the pictures are equal, else a sentence naming the first differing pixel."""
    if (a.width, a.height) != (b.width, b.height):
        return f"sizes differ: {a.width} x {a.height} and {b.width} x {b.height}"
    for y in range(a.height):
        if a.rows[y] != b.rows[y]:
            x = next(i for i in range(a.width) if a.rows[y][i] != b.rows[y][i])
            return f"first difference at ({x}, {y}): {a.rows[y][x]} and {b.rows[y][x]}"
    return None
