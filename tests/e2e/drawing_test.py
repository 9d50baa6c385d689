#!/usr/bin/env python3
"""A drawing in the window, end to end: drawn, closed with Esc and opened again to the same
picture; Ctrl+Z and Ctrl+Y undo and redo; the drawing exported headless as PNG and SVG.

    drawing_test.py TEST PROGRAM

Exit code 0 when the test passed, 1 when it failed, 77 when it cannot run here.
"""

import os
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
        check(rc == 0, f"the second figedit ended with {rc}: {other.stderr.read()!r}")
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
                app.keys("Escape")
                app.wait_exit()
            finally:
                app.kill()
            check(first_difference(reopened, after) and first_difference(reopened, before),
                  "the drawing opened with the wrong history")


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
    "title_escapes": test_title_escapes,
}

if __name__ == "__main__":
    try:
        sys.exit(main(TESTS))
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
