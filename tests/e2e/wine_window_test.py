#!/usr/bin/env python3
"""The Windows build's window under wine, on Xvfb with openbox: it starts, keys and the mouse
add and change figures in a drawing named in Cyrillic with an accent, F12 saves the picture into
a pictures folder named so too, Esc ends it with 0, Ctrl+Break with 255, and the drawing made
there replays on Linux to the picture the window showed.

    wine_window_test.py SCENARIO WINE_RUN FIGEDIT_EXE LINUX_FIGEDIT

WINE_RUN is scripts/wine-run.sh, which gives wine a prefix of its own.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (WHITE, Failure, Figedit, XServer, check, first_difference,  # noqa: E402
                      read_png, wait_until)

# Without a window manager wine's window destruction waits about 2 s for answers that never
# come; openbox is what a desktop has anyway.
XServer.with_window_manager = True

# wine starts more slowly than the native program, most of all the first time in a prefix.
WINE_EXIT_TIMEOUT = 30


# The smoke's drawing starts from this seed, so that the figures the keys add always fall in
# the same places: none of them covers the pointer square's corners that it waits for.
SMOKE_SEED = 1


def pointer_corners(x, y):
    """The corners of the editor's white pointer square about (x, y): 4 pixels from it."""
    return [(x + dx, y + dy) for dx in (-4, 4) for dy in (-4, 4)]


def pointer_near(x, y):
    """A settled-picture predicate: the pointer square drawn about (x, y)."""
    return lambda picture: all(picture.at(cx, cy) == WHITE for cx, cy in pointer_corners(x, y))


def without_rim(picture, x, y):
    """The picture with the ring just outside the pointer square about (x, y) taken from
    nowhere: the window draws a rim there that the framebuffer (a replay, a screenshot) has
    not, so those pixels are set to black in both pictures compared."""
    rows = [list(row) for row in picture.rows]
    for py in range(y - 5, y + 6):
        for px in range(x - 5, x + 6):
            on_ring = abs(px - x) == 5 or abs(py - y) == 5
            if on_ring and 0 <= px < picture.width and 0 <= py < picture.height:
                rows[py][px] = (0, 0, 0)
    return type(picture)(picture.width, picture.height, rows)


def windows_path(path):
    """wine's name for a Unix path: on its drive Z:, which is the Unix root."""
    return "Z:" + path.replace("/", "\\")


def start(wine_run, exe, x, *args, env=None):
    return Figedit(wine_run, x, env=env, args=[exe, *args])


def test_smoke(wine_run, exe, linux):
    """A drawing named in Cyrillic with an accent, its screenshot (F12) into a pictures folder
    named so too."""
    with tempfile.TemporaryDirectory() as scratch, XServer() as x:
        folder = os.path.join(scratch, "Рисунки é")
        pictures = os.path.join(scratch, "Картинки é")
        os.mkdir(folder)
        os.mkdir(pictures)
        drawing = os.path.join(folder, "рисунок é.rec")
        with open(drawing, "w", encoding="ascii") as out:
            out.write(f"figedit recording 1\nseed {SMOKE_SEED}\n")
        env = dict(x.env, XDG_PICTURES_DIR=windows_path(pictures))
        window = start(wine_run, exe, x, windows_path(drawing), env=env)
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
            window.keys("F12")
            saved = wait_until(lambda: [n for n in os.listdir(pictures) if n.endswith(".png")],
                               20, "the screenshot in the pictures folder")
            check(len(saved) == 1 and saved[0].startswith("figedit-"), f"F12 wrote {saved}")
            window.keys("Escape")
            code = window.wait_exit(WINE_EXIT_TIMEOUT)
            check(code == 0, f"Esc ended figedit.exe with {code}: {window.error_text()}")
        finally:
            window.kill()

        # The drawing replays on Linux, and under wine, to the picture the window showed and
        # F12 saved.
        linux_png = os.path.join(scratch, "linux.png")
        wine_png = os.path.join(scratch, "wine.png")
        done = subprocess.run([linux, "--replay", drawing, "--png", linux_png],
                              capture_output=True, timeout=60)
        check(done.returncode == 0, f"the Linux replay failed: {done.stderr.decode()}")
        done = subprocess.run([wine_run, exe, "--replay", windows_path(drawing), "--png",
                               windows_path(wine_png)], capture_output=True, timeout=120)
        check(done.returncode == 0, f"the replay under wine failed: {done.stderr.decode()}")
        with open(linux_png, "rb") as a, open(wine_png, "rb") as b:
            check(a.read() == b.read(), "the two replays' pictures are not the same bytes")
        replayed = read_png(linux_png)
        difference = first_difference(without_rim(shown, 360, 260),
                                      without_rim(replayed, 360, 260))
        check(difference is None, f"the Linux replay differs from the window: {difference}")
        screenshot = read_png(os.path.join(pictures, saved[0]))
        difference = first_difference(screenshot, replayed)
        check(difference is None, f"the screenshot differs from the replay: {difference}")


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
