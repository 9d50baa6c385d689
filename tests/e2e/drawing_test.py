#!/usr/bin/env python3
"""A drawing in the window, end to end: drawn, closed with Esc and opened again to the same
picture; Ctrl+Z and Ctrl+Y undo and redo; the drawing exported headless as PNG and SVG.

    drawing_test.py TEST PROGRAM

Exit code 0 when the test passed, 1 when it failed, 77 when it cannot run here.
"""

import os
import random
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (  # noqa: E402
    Failure, Figedit, XServer, check, first_difference, main, read_png, wait_until)

PARK = (600, 420)  # the pointer, away from the figures


def draw(app):
    """Figures, a change by keys, a new background and a click on empty ground. (The colour
    square stays green: the harness waits for it as the first frame.)"""
    app.move(*PARK)
    app.keys("r", "c", "e", "Tab", "Right", "Right", "b")
    app.move(100, 400)
    app.x.xdotool("click", "1")
    app.move(*PARK)
    return app.settled()


def same(a, b, what):
    difference = first_difference(a, b)
    check(not difference, f"{what}: {difference}")


def second_figedit_draws(program, x, drawing, first_window):
    other = subprocess.Popen([program, drawing], env=x.env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        def second_window():
            found = x.run("xdotool", "search", "--onlyvisible", "--class", "figedit")
            ids = [w for w in found.stdout.decode().split() if w != first_window]
            return ids[0] if ids else None

        window = wait_until(second_window, 15, "the second figedit's window")
        wait_until(lambda: "read-only" in x.xdotool("getwindowname", window), 10,
                   "the second figedit's title to say read-only")
        x.xdotool("windowfocus", "--sync", window)
        x.xdotool("key", "--clearmodifiers", "l", "e")
        x.xdotool("key", "--clearmodifiers", "Escape")
        rc = other.wait(timeout=10)
        said = other.stderr.read().decode(errors="replace")
        check(rc == 0, f"the second figedit ended with {rc}: {said!r}")
        check("nothing drawn in this session was kept" in said,
              f"the read-only figedit did not say its drawing was not kept: {said!r}")
    finally:
        if other.poll() is None:
            other.kill()
            other.wait()
        x.xdotool("windowfocus", "--sync", first_window)


def test_reopen(program):
    with tempfile.TemporaryDirectory() as folder:
        drawing = os.path.join(folder, "picture.fig")
        with XServer() as x:
            app = Figedit(program, x, args=[drawing])
            try:
                title = x.xdotool("getwindowname", app.window).strip()
                check("picture.fig" in title, f"the title does not name the drawing: {title!r}")
                shown = draw(app)
                app.keys("Escape")
                check(app.wait_exit() == 0, f"Esc: {app.error_text()!r}")
            finally:
                app.kill()
            app = Figedit(program, x, args=[drawing])
            try:
                app.move(*PARK)
                same(shown, app.settled(), "the drawing opened again")
                # A second figedit on the same drawing opens it read-only; what it draws
                # stays out of the file.
                second_figedit_draws(program, x, drawing, app.window)
                app.keys("Escape")
                check(app.wait_exit() == 0, f"Esc: {app.error_text()!r}")
            finally:
                app.kill()
            app = Figedit(program, x, args=[drawing])
            try:
                app.move(*PARK)
                same(shown, app.settled(), "the drawing after a read-only figedit drew in it")
                app.keys("Escape")
                app.wait_exit()
            finally:
                app.kill()


def test_undo_redo(program):
    with tempfile.TemporaryDirectory() as folder:
        drawing = os.path.join(folder, "picture.fig")
        with XServer() as x:
            app = Figedit(program, x, args=[drawing])
            try:
                before = draw(app)
                app.keys("l", "Down")
                after = app.settled()
                check(first_difference(before, after), "the line changed nothing")
                app.keys("ctrl+z", "ctrl+z")
                same(before, app.settled(), "Ctrl+Z twice")
                app.keys("ctrl+y")
                app.keys("ctrl+shift+z")
                same(after, app.settled(), "Ctrl+Y and Ctrl+Shift+Z")
                app.keys("ctrl+z")
                app.keys("Escape")
                check(app.wait_exit() == 0, f"Esc: {app.error_text()!r}")
            finally:
                app.kill()
            x.xdotool("keyup", "ctrl", "shift", "z", "y")
            # The undone Down is not in the drawing any more.
            app = Figedit(program, x, args=[drawing])
            try:
                app.move(*PARK)
                reopened = app.settled()
                app.keys("ctrl+z")
                same(before, app.settled(), "Ctrl+Z after opening")
                # What was undone before quitting is still there to redo.
                app.keys("ctrl+y", "ctrl+y")
                same(after, app.settled(), "Ctrl+Y after opening")
                app.keys("Escape")
                app.wait_exit()
            finally:
                app.kill()
            x.xdotool("keyup", "ctrl", "shift", "z", "y")
            check(first_difference(reopened, after) and first_difference(reopened, before),
                  "the drawing opened with the wrong history")


def fresh_drawing(folder, name, seed):
    """A drawing with nothing drawn yet, with a seed of the test's choosing."""
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(f"figedit recording 2\nseed {seed}\n")
    return path


def test_burst(program):
    """Keys that come in one burst, undo among them, mean what they mean typed slowly: l r c,
    then Ctrl+Z e at once, shows what l r e shows."""
    with tempfile.TemporaryDirectory() as folder:
        with XServer() as x:
            pictures = []
            for name, slow, burst in (("burst.fig", ["l", "r", "c"], ["ctrl+z", "e"]),
                                      ("meant.fig", ["l", "r", "e"], [])):
                app = Figedit(program, x, args=[fresh_drawing(folder, name, 4242)])
                try:
                    app.move(*PARK)
                    for key in slow:
                        app.keys(key)
                        app.settled()
                    if burst:
                        x.xdotool("key", "--clearmodifiers", "--delay", "0", *burst)
                    pictures.append(app.settled())
                    app.keys("Escape")
                    check(app.wait_exit() == 0, f"Esc: {app.error_text()!r}")
                finally:
                    app.kill()
                x.xdotool("keyup", "ctrl", "z")
            same(pictures[0], pictures[1], "Ctrl+Z e in one burst")


def busy_session(inputs, seed):
    """A recording of a busy session: figures added, changed, selected and deleted, the
    pointer moving and dragging, about one figure for every 50 inputs."""
    rng = random.Random(seed)
    lines = ["figedit recording 1", f"seed {seed}", "0 mouse 0 320 240"]
    keys = ["108", "114", "99", "101", "9", "32", "0 72", "0 80", "0 75", "0 77", "0 83"]
    weights = [3, 3, 3, 3, 6, 4, 5, 5, 5, 5, 1]
    buttons, x, y, n, p = 0, 320, 240, 0, 1
    while n < inputs:
        p += 1
        if rng.random() < 0.1:
            lines.append(f"{p} key {rng.choices(keys, weights)[0]}")
        else:
            x = min(639, max(60, x + rng.randint(-12, 12)))
            y = min(479, max(60, y + rng.randint(-12, 12)))
            if rng.random() < 0.02:
                buttons = 1 if buttons == 0 else 0
            lines.append(f"{p} mouse {buttons} {x} {y}")
        n += 1
    lines.append(f"{p + 1} mouse 0 {x} {y}")
    lines.append(f"end {p + 2}")
    return "\n".join(lines) + "\n"


def test_big_drawings(program):
    """Drawings of an hour's work and more open in the window to the picture their export
    shows, and close whole (under the sanitizers too)."""
    sizes = [int(s) for s in os.environ.get("FIGEDIT_BIG_DRAWINGS", "10000 100000 1000000").split()]
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    with tempfile.TemporaryDirectory() as folder:
        with XServer() as x:
            for size in sizes:
                drawing = os.path.join(folder, f"busy-{size}.fig")
                text = busy_session(size, size)
                with open(drawing, "w") as f:
                    f.write(text)
                png = os.path.join(folder, f"busy-{size}.png")
                result = subprocess.run([program, drawing, "--png", png], env=env,
                                        stdin=subprocess.DEVNULL, capture_output=True,
                                        timeout=600)
                check(result.returncode == 0, f"{size}: export: {result.stderr!r}")
                app = Figedit(program, x, args=[drawing], window_timeout=600, green_square=False)
                try:
                    # The host pointer goes where the drawing left the editor's, and the
                    # window rims the pointer square where the picture is light, which the
                    # export leaves out: the two are compared around it.
                    last = [ln for ln in text.splitlines() if " mouse " in ln][-1].split()
                    px, py = int(last[3]), int(last[4])
                    app.move(px, py)
                    shown = app.settled(timeout=120)
                    exported = read_png(png)
                    for row in range(max(0, py - 6), min(exported.height, py + 7)):
                        for col in range(max(0, px - 6), min(exported.width, px + 7)):
                            shown.rows[row][col] = exported.rows[row][col]
                    same(shown, exported, f"{size} inputs: the window and the export")
                    app.keys("l")
                    app.settled()
                    app.keys("Escape")
                    rc = app.wait_exit(timeout=120)
                    check(rc == 0, f"{size} inputs: ended with {rc}: {app.error_text()[-2000:]!r}")
                finally:
                    app.kill()
                with open(drawing) as f:
                    now = f.read()
                check(now.startswith(text), f"{size} inputs: the drawing was cut")
                check(now.rstrip("\n").splitlines()[-1].startswith("end "),
                      f"{size} inputs: the drawing has no end line")


def test_export(program):
    with tempfile.TemporaryDirectory() as folder:
        drawing = os.path.join(folder, "picture.fig")
        with XServer() as x:
            app = Figedit(program, x, args=[drawing])
            try:
                shown = draw(app)
                app.keys("Escape")
                app.wait_exit()
            finally:
                app.kill()
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        png, svg = os.path.join(folder, "out.png"), os.path.join(folder, "out.svg")
        result = subprocess.run([program, drawing, "--png", png, "--svg", svg], env=env,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        check(result.returncode == 0, f"export ended with {result.returncode}: {result.stderr!r}")
        same(shown, read_png(png), "the exported PNG")
        with open(svg) as f:
            text = f.read()
        for part in ("<svg", "<rect", "<circle", "<path"):
            check(part in text, f"the SVG has no {part}: {text[:300]!r}")


def test_title_escapes(program):
    """A drawing's name that would turn the title backwards (a right-to-left override) or
    hide part of it (a zero-width space) shows those characters as escapes."""
    with tempfile.TemporaryDirectory() as folder:
        drawing = os.path.join(folder, "report\u202egnp.\u200bfig")
        with XServer() as x:
            app = Figedit(program, x, args=[drawing])
            try:
                title = x.run("xdotool", "getwindowname", app.window).stdout.decode("utf-8")
                check("report\\u202egnp.\\u200bfig" in title,
                      f"the title does not show the name escaped: {title!r}")
                check("\u202e" not in title and "\u200b" not in title,
                      f"the title holds the characters themselves: {title!r}")
                app.keys("Escape")
                check(app.wait_exit() == 0, f"Esc: {app.error_text()!r}")
            finally:
                app.kill()


TESTS = {
    "reopen": test_reopen,
    "undo_redo": test_undo_redo,
    "export": test_export,
    "burst": test_burst,
    "big_drawings": test_big_drawings,
    "title_escapes": test_title_escapes,
}

if __name__ == "__main__":
    try:
        sys.exit(main(TESTS))
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
