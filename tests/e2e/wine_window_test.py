#!/usr/bin/env python3
"""The Windows build's window under wine, on Xvfb with openbox: it starts, keys and the mouse
add and change figures, Esc ends it with 0, Ctrl+Break with 255, and a recording made there
replays on Linux to the picture the window showed.

    wine_window_test.py SCENARIO WINE_RUN FIGEDIT_EXE LINUX_FIGEDIT

WINE_RUN is scripts/wine-run.sh, which gives wine a prefix of its own.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (WHITE, Failure, Figedit, XServer, check, first_difference,  # noqa: E402
                      read_png)

# Without a window manager wine's window destruction waits about 2 s for answers that never
# come; openbox is what a desktop has anyway.
XServer.with_window_manager = True

# wine starts more slowly than the native program, most of all the first time in a prefix.
WINE_EXIT_TIMEOUT = 30


def pointer_near(x, y):
    """A settled-picture predicate: the editor's white pointer square, whose corners lie 4
    pixels from the pointer, drawn about (x, y)."""
    corners = [(x + dx, y + dy) for dx in (-4, 4) for dy in (-4, 4)]
    return lambda picture: all(picture.at(cx, cy) == WHITE for cx, cy in corners)


def start(wine_run, exe, x, *args):
    return Figedit(wine_run, x, args=[exe, *args])


def test_smoke(wine_run, exe, linux):
    with tempfile.TemporaryDirectory() as scratch, XServer() as x:
        recording = os.path.join(scratch, "wine.rec")
        window = start(wine_run, exe, x, "--record", recording)
        try:
            window.keys("l", "r", "c", "e", "Tab", "Tab", "space", "Right", "Right", "b")
            # A drag moves the current figure; a click on empty ground deselects.
            # Each step waits until the editor has drawn its pointer there: wine passes the
            # pointer on a little later than the native program, most of all on a busy machine.
            window.move(320, 240)
            window.settled(pointer_near(320, 240), what="the pointer at the drag's start")
            x.xdotool("mousedown", "1")
            window.move(360, 260)
            x.xdotool("mouseup", "1")
            shown = window.settled(pointer_near(360, 260), what="the pointer at the drag's end")
            check(len(shown.colours((0, 40, 639, 440))) >= 3,
                  "the figures did not show in the window")
            window.keys("Escape")
            code = window.wait_exit(WINE_EXIT_TIMEOUT)
            check(code == 0, f"Esc ended figedit.exe with {code}: {window.error_text()}")
        finally:
            window.kill()

        # The recording replays on Linux, and under wine, to the picture the window showed.
        linux_png = os.path.join(scratch, "linux.png")
        wine_png = os.path.join(scratch, "wine.png")
        done = subprocess.run([linux, "--replay", recording, "--png", linux_png],
                              capture_output=True, timeout=60)
        check(done.returncode == 0, f"the Linux replay failed: {done.stderr.decode()}")
        done = subprocess.run([wine_run, exe, "--replay", recording, "--png", wine_png],
                              capture_output=True, timeout=120)
        check(done.returncode == 0, f"the replay under wine failed: {done.stderr.decode()}")
        with open(linux_png, "rb") as a, open(wine_png, "rb") as b:
            check(a.read() == b.read(), "the two replays' pictures are not the same bytes")
        difference = first_difference(shown, read_png(linux_png))
        check(difference is None, f"the Linux replay differs from the window: {difference}")


def test_break(wine_run, exe, linux):
    with XServer() as x:
        window = start(wine_run, exe, x)
        try:
            window.keys("l")
            window.settled()
            x.xdotool("key", "ctrl+Pause")
            code = window.wait_exit(WINE_EXIT_TIMEOUT)
            check(code == 255, f"Ctrl+Break ended figedit.exe with {code}")
        finally:
            window.kill()


TESTS = {"smoke": test_smoke, "break": test_break}


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in TESTS:
        print(f"usage: {sys.argv[0]} {{{'|'.join(TESTS)}}} WINE_RUN FIGEDIT_EXE LINUX_FIGEDIT")
        return 2
    name = sys.argv[1]
    wine_run, exe, linux = (os.path.abspath(p) for p in sys.argv[2:])
    try:
        TESTS[name](wine_run, exe, linux)
    except Failure as failure:
        print(f"FAIL wine {name}: {failure}")
        return 1
    print(f"ok wine {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
