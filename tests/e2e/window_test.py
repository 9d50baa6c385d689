#!/usr/bin/env python3
"""figedit end to end, in a real window on a virtual X server: typing, clicking and
dragging as a person would, reading what the window shows, and the ways the program ends.

    window_test.py TEST PROGRAM

Exit code 0 when the test passed, 1 when it failed, 77 when it cannot run here.
"""

import os
import pty
import re
import resource
import signal
import subprocess
import sys
import tempfile
import termios
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (  # noqa: E402
    BLACK, COLOUR_SQUARE, CYAN, DARK_GREY, GREEN, LIGHT_BLUE, STATUS_LINE, WHITE, Failure,
    Figedit, XServer, bounds, check, close_window, main, no_pointer_here, read_png, shifted,
    wait_until)

# Where new figures are placed: anchors 269..368 by 189..288, the largest arc reaching 39
# pixels to the side and 19 above.
MIDDLE = (269 - 40, 189 - 20, 368 + 40, 288 + 20)
# A place to park the pointer, away from the figures and the status line.
PARK = (560, 120)
# Where figures are edited: below the colour square, above the status line.
FIELD = (0, 35, 639, 445)


def without_pointer(points, at, reach=5):
    """Points with the pointer square around (x, y) taken out."""
    x, y = at
    return {(px, py) for px, py in points if abs(px - x) > reach or abs(py - y) > reach}


def figure_points(picture, colour, pointer=PARK):
    """The points of one colour in the field, without the pointer square."""
    return without_pointer(picture.points(colour, FIELD), pointer)


def test_keyboard(program):
    """l r c e add figures in the drawing colour near the middle; L does nothing; Tab selects
    (white, and the status line names Move); Space steps the mode named there; b changes
    the background; Esc ends with 0."""
    with XServer() as x:
        app = Figedit(program, x)
        try:
            start = app.settled()
            check(app.geometry() == (640, 480), f"window is {app.geometry()}, not 640 x 480")
            check(start.points(GREEN) == start.points(GREEN, COLOUR_SQUARE)
                  and len(start.points(GREEN)) == 21 * 21, "the colour square is not 21 x 21 green")
            colours = start.colours()
            check(colours[DARK_GREY] == 640 * 480 - 21 * 21 - 32,
                  f"the screen is not dark grey apart from the squares: {colours}")
            check(len(start.points(WHITE)) == 32, "the pointer square is not 9 x 9")
            check(not start.points(WHITE, STATUS_LINE), "the status line is not empty at start")

            app.move(*PARK)
            before = app.settled(lambda p: len(p.points(WHITE, (550, 110, 570, 130))) == 32,
                                 what="the pointer square to follow the pointer")
            for key in ["l", "r", "c", "e"]:
                old = before.points(GREEN)
                app.keys(key)
                after = app.settled(lambda p: p.points(GREEN) - old, what=f"a figure for {key}")
                new = after.points(GREEN) - old
                x1, y1, x2, y2 = bounds(new)
                check(MIDDLE[0] <= x1 and x2 <= MIDDLE[2] and MIDDLE[1] <= y1 and y2 <= MIDDLE[3],
                      f"key {key}: the new figure spans {x1},{y1}..{x2},{y2}, not the middle")
                before = after

            app.keys("shift+l")
            time.sleep(0.4)
            check(app.settled().rows == before.rows, "upper-case L changed the screen")

            # Tab selects the figure added before the newest: it turns white.
            app.keys("Tab")
            selected = app.settled(lambda p: p.points(WHITE, MIDDLE), what="a white figure")
            green_left = selected.points(GREEN, MIDDLE)
            check(len(green_left) < len(before.points(GREEN, MIDDLE)),
                  "no green figure turned white")
            status = selected.points(WHITE, STATUS_LINE)
            check(status, "Tab wrote nothing on the status line")
            # "ModifType - Move" is 16 characters of 8 pixels from x = 10.
            sx1, sy1, sx2, sy2 = bounds(status)
            check(sx1 >= 10 and sx2 < 10 + 16 * 8 and sy1 >= 450 and sy2 < 458,
                  f"status text spans {sx1},{sy1}..{sx2},{sy2}")

            # Space steps the arc's or circle's mode; the text changes and comes back after a
            # full cycle (Move, Size, Color for a circle; Move, Size, Aux, Color for an arc).
            texts = [status]
            for _ in range(4):
                app.keys("space")
                shown = app.settled(lambda p: p.points(WHITE, STATUS_LINE) != texts[-1],
                                    what="the status line to change")
                texts.append(shown.points(WHITE, STATUS_LINE))
                if texts[-1] == status:
                    break
            check(texts[-1] == status and len(texts) in (4, 5),
                  f"the mode did not cycle back to Move ({len(texts) - 1} steps)")
            colour_text = texts[-2]
            check(bounds(colour_text)[2] >= 10 + 16 * 8,
                  "the mode before Move is not the longer word Color")

            app.keys("b")
            lighter = app.settled(lambda p: p.at(600, 300) == LIGHT_BLUE,
                                  what="the background to turn light blue")
            # Pixels erased in the old background keep its colour: only the pointer square's
            # old outlines may stay dark grey.
            check(lighter.colours().get(LIGHT_BLUE, 0) > 0.95 * 640 * 480,
                  "the background did not turn light blue")

            app.keys("Escape")
            rc = app.wait_exit()
            check(rc == 0, f"Esc ended figedit with {rc}")
        finally:
            app.kill()


def one_rectangle(app):
    """A window with one selected rectangle and the pointer parked: its white points."""
    app.move(*PARK)
    app.settled(lambda p: len(p.points(WHITE, (550, 110, 570, 130))) == 32,
                what="the pointer square to follow the pointer")
    app.keys("r", "Tab", "Tab")
    shown = app.settled(lambda p: p.points(WHITE, MIDDLE), what="the rectangle selected")
    return figure_points(shown, WHITE)


def test_editing(program):
    """Cursor keys move the selected figure by 5 pixels; a click on empty space deselects,
    a click on the outline selects, a drag moves it by the pointer's movement; a click on
    the colour square steps the drawing colour."""
    with XServer() as x:
        app = Figedit(program, x)
        try:
            outline = one_rectangle(app)
            x1, y1, x2, y2 = bounds(outline)
            check(len(outline) == 2 * (x2 - x1 + 1) + 2 * (y2 - y1 - 1),
                  "the selected figure is not one white rectangle outline")

            for key, dx, dy in [("Right", 5, 0), ("Down", 0, 5), ("Home", -5, -5),
                                ("Left", -5, 0), ("Up", 0, -5), ("Next", 5, 5)]:
                want = shifted(outline, dx, dy)
                app.keys(key)
                app.settled(lambda p: figure_points(p, WHITE) == want,
                            what=f"{key} to move the rectangle by {dx},{dy}")
                outline = want

            # Holding a key repeats it, and no repeat is lost: whole steps of 5.
            app.x.xdotool("keydown", "Left")
            time.sleep(1.2)
            app.x.xdotool("keyup", "Left")
            held = figure_points(app.settled(), WHITE)
            dx = bounds(held)[0] - bounds(outline)[0]
            check(dx < -5 and dx % 5 == 0 and held == shifted(outline, dx, 0),
                  f"holding Left moved the rectangle by {dx}, not several steps of 5")
            outline = held

            # A click on empty space deselects: the rectangle shows green again.
            app.move(100, 300)
            app.x.xdotool("click", "1")
            app.settled(lambda p: figure_points(p, GREEN) == outline,
                        what="the rectangle deselected")

            # A click on its outline selects it again.
            x1, y1, x2, y2 = bounds(outline)
            mid_top = ((x1 + x2) // 2, y1)
            app.move(*mid_top)
            app.x.xdotool("click", "1")
            app.move(*PARK)
            app.settled(lambda p: figure_points(p, WHITE) == outline,
                        what="the rectangle selected by a click on its outline")

            # Press on the outline, drag by (+60, +45) in steps, release.
            app.move(*mid_top)
            app.x.xdotool("mousedown", "1")
            for i in range(1, 7):
                app.move(mid_top[0] + 10 * i, mid_top[1] + 7 * i + (3 if i == 6 else 0))
                time.sleep(0.03)
            app.x.xdotool("mouseup", "1")
            app.move(*PARK)
            want = shifted(outline, 60, 45)
            app.settled(lambda p: figure_points(p, WHITE) == want,
                        what="the drag to move the rectangle by 60,45")
            outline = want

            # A drag that leaves the window keeps reporting, clamped to the screen: the
            # pointer stops at x = 0, so the rectangle moves left by the press's x.
            x1, y1, x2, y2 = bounds(outline)
            top = ((x1 + x2) // 2, y1)
            app.move(*top)
            app.x.xdotool("mousedown", "1")
            for i in range(1, 6):
                app.move(top[0] - 80 * i, top[1] + 10 * i)
                time.sleep(0.03)
            app.x.xdotool("mouseup", "1")
            app.move(*PARK)
            want = {(px, py) for px, py in shifted(outline, -top[0], 50) if px >= 0}
            app.settled(lambda p: figure_points(p, WHITE) == want,
                        what="the drag out of the window to stop at its edge")

            # The right button steps the selected figure's mode; the middle one does nothing.
            move_text = app.settled().points(WHITE, STATUS_LINE)
            app.x.xdotool("click", "2")
            time.sleep(0.3)
            check(app.settled().points(WHITE, STATUS_LINE) == move_text,
                  "the middle button changed the mode")
            app.x.xdotool("click", "3")
            app.settled(lambda p: p.points(WHITE, STATUS_LINE) - move_text,
                        what="a right click to change the mode")

            # With no figure current, a click on the colour square steps the drawing colour.
            app.move(100, 300)
            app.x.xdotool("click", "1")
            app.move(20, 20)
            app.x.xdotool("click", "1")
            app.move(*PARK)
            cyan = app.settled(lambda p: p.at(12, 28) == CYAN, what="the colour square in cyan")
            old_cyan = cyan.points(CYAN)
            app.keys("c")
            circle = app.settled(lambda p: p.points(CYAN) - old_cyan, what="a cyan circle")
            new = circle.points(CYAN) - old_cyan
            check(new <= circle.points(CYAN, MIDDLE), "the cyan circle is not in the middle")

            app.keys("Escape")
            check(app.wait_exit() == 0, "Esc did not end figedit with 0")
        finally:
            app.kill()


def test_scaled(program):
    """In a window twice the size every logical pixel is 2 x 2, and a click at screen
    position (2x, 2y) acts on logical pixel (x, y)."""
    with XServer() as x:
        app = Figedit(program, x)
        try:
            x.xdotool("windowmove", app.window, 0, 0)
            x.xdotool("windowsize", app.window, 1280, 960)
            wait_until(lambda: app.geometry() == (1280, 960), 5, "the window to grow")
            app.move(2 * PARK[0], 2 * PARK[1])
            app.keys("r")
            big = app.settled(lambda p: p.at(40, 40) == GREEN and
                              len(p.points(GREEN)) > 4 * 21 * 21, what="a rectangle, scaled")
            check((big.width, big.height) == (1280, 960), f"screenshot is {big.width} x {big.height}, not the whole window")
            small = big.downscaled(2)
            outline = small.points(GREEN) - small.points(GREEN, COLOUR_SQUARE)
            check(outline, "no rectangle in the scaled window")
            x1, y1, x2, y2 = bounds(outline)
            # The new rectangle is current but not selected, and a click on the current figure
            # changes nothing; a click on empty space first leaves no figure current.
            app.move(2 * 100, 2 * 300)
            app.x.xdotool("click", "1")
            # A click on its left edge selects it.
            target = (x1, (y1 + y2) // 2)
            app.move(2 * target[0] + 1, 2 * target[1] + 1)
            app.x.xdotool("click", "1")
            app.move(2 * PARK[0], 2 * PARK[1])
            app.settled(lambda p: figure_points(p.downscaled(2), WHITE) == outline,
                        what="the rectangle selected by a click in the scaled window")
            # And a click two logical pixels outside the tolerance misses: it deselects.
            app.move(2 * (x1 - 8), 2 * target[1])
            app.x.xdotool("click", "1")
            app.move(2 * PARK[0], 2 * PARK[1])
            app.settled(lambda p: figure_points(p.downscaled(2), GREEN) == outline, what="a click beside it to deselect")
            app.keys("Escape")
            check(app.wait_exit() == 0, "Esc did not end figedit with 0")
        finally:
            app.kill()


def test_start_scale(program):
    """The window opens at a scale that fits the screen: --scale 8 on a 1024 x 768 screen
    opens at 640 x 480 and says so on standard error and in the title; without --scale a
    2000 x 1500 screen opens at scale 2 (at most two thirds of it) and says nothing; a --scale
    that fits is kept."""
    cases = [
        ((1024, 768), ["--scale", "8"], (640, 480), True),
        ((2000, 1500), [], (1280, 960), False),
        ((1600, 1200), [], (640, 480), False),
        ((1600, 1200), ["--scale", "2"], (1280, 960), False),
    ]
    for screen, args, want, clamped in cases:
        what = f"{screen[0]} x {screen[1]} {' '.join(args) or 'without --scale'}"
        with XServer(*screen) as x:
            app = Figedit(program, x, args=args)
            try:
                check(app.geometry() == want, f"{what}: the window is {app.geometry()}, not {want}")
                scale = want[0] // 640
                picture = app.settled()
                check(picture.at(scale * 10, scale * 10) == GREEN and
                      picture.at(scale * 31, scale * 31) != GREEN,
                      f"{what}: the colour square is not at scale {scale}")
                if clamped:
                    title = x.xdotool("getwindowname", app.window).strip()
                    check("does not fit" in title and "scale 1" in title, f"{what}: title {title!r}")
                app.keys("Escape")
                check(app.wait_exit() == 0, f"{what}: Esc did not end figedit with 0")
                said = app.error_text()
                if clamped:
                    check(said == "figedit: --scale 8 does not fit the screen (1024 x 768 usable): "
                          "the window opens at scale 1\n", f"{what}: standard error {said!r}")
                else:
                    check(not said, f"{what}: standard error {said!r}")
            finally:
                app.kill()


def test_pointer_rim(program):
    """On a white background the window shows a black rim one pixel outside the pointer
    square, which would be invisible there; F12's screenshot, the editor's own picture, has
    no rim and is otherwise what the window shows. Back on a dark background the rim goes."""
    with tempfile.TemporaryDirectory() as pictures, XServer() as x:
        app = Figedit(program, x, env=dict(x.env, XDG_PICTURES_DIR=pictures))
        try:
            app.move(*PARK)
            app.settled(lambda p: len(p.points(WHITE, (550, 110, 570, 130))) == 32,
                        what="the pointer square to follow the pointer")
            app.keys(*["b"] * 7)  # from dark grey (8) to white (15)
            shown = app.settled(lambda p: p.at(600, 300) == WHITE, what="a white background")
            px, py = PARK
            ring = {(x, y) for x in range(px - 5, px + 6) for y in range(py - 5, py + 6)
                    if x in (px - 5, px + 5) or y in (py - 5, py + 5)}
            check(shown.points(BLACK) == ring,
                  f"{len(shown.points(BLACK))} black pixels, not the rim of 40 around the pointer")
            app.keys("F12")
            wait_until(lambda: os.listdir(pictures), 5, "a screenshot file")
            time.sleep(0.2)
            saved = read_png(os.path.join(pictures, os.listdir(pictures)[0]))
            differ = {(x, y) for y in range(480) for x in range(640)
                      if saved.at(x, y) != shown.at(x, y)}
            check(differ == ring and all(saved.at(*p) == WHITE for p in ring),
                  f"the screenshot differs from the window at {len(differ)} pixels, not the rim")
            app.keys(*["b"] * 9)  # through black to dark grey again
            back = app.settled(lambda p: p.at(600, 300) == DARK_GREY, what="dark grey again")
            check(not back.points(BLACK, (px - 5, py - 5, px + 5, py + 5)),
                  "the rim stayed on a dark background")
            app.keys("Escape")
            check(app.wait_exit() == 0, "Esc did not end figedit with 0")
        finally:
            app.kill()


def test_small_stack(program):
    """With a stack limit of 320 KB figedit starts, draws and ends as usual: nothing large
    lives on the stack."""
    with XServer() as x:
        app = Figedit(program, x, shell_prefix="ulimit -s 320")
        try:
            app.move(*PARK)
            app.keys("r")
            app.settled(lambda p: p.points(GREEN, MIDDLE), what="a green rectangle")
            app.keys("Escape")
            rc = app.wait_exit()
            check(rc == 0, f"Esc ended figedit with {rc}")
        finally:
            app.kill()


def test_display_lost(program):
    """When the X server goes away under the running editor, figedit shuts down as after
    Esc, says so in one line and ends with its own exit code, 3: idle, and busy drawing at
    that moment."""
    for busy in (False, True):
        what = "busy" if busy else "idle"
        with XServer() as x:
            app = Figedit(program, x)
            try:
                app.move(*PARK)
                app.keys("r", "c", "e")
                app.settled(lambda p: p.points(GREEN, MIDDLE), what="the new figures")
                if busy:
                    # Keys still arriving and frames being shown as the server dies.
                    for _ in range(5):
                        app.x.run("xdotool", "key", "--delay", "0", "Right", "Left", "Down")
                x.process.kill()
                x.process.wait()
                rc = app.wait_exit(timeout=20)
                check(rc == 3, f"{what}: losing the display ended figedit with {rc}, not 3")
                said = app.error_text()
                check(said.startswith("figedit: the X display") and "went away" in said
                      and said.count("\n") == 1, f"{what}: losing the display said {said!r}")
            finally:
                app.kill()


def ending_cases(x):
    """(name, how, exit code) for each way the program is ended from outside."""
    return [
        ("window close", lambda app: close_window(x.display, app.window), 0),
        ("SIGTERM", lambda app: app.process.send_signal(signal.SIGTERM), 0),
        ("SIGINT", lambda app: app.process.send_signal(signal.SIGINT), 0),
        # The terminal it was started from closed; Ctrl+\ there.
        ("SIGHUP", lambda app: app.process.send_signal(signal.SIGHUP), 0),
        ("SIGQUIT", lambda app: app.process.send_signal(signal.SIGQUIT), 0),
        ("Ctrl+Break", lambda app: app.keys("ctrl+Pause"), 255),
    ]


def check_endings(program, x, cases, env=None, after=None):
    """Starts the program once a case, ends it the case's way, and checks the exit code and
    that nothing was written on standard error; after(name), when given, checks more."""
    for name, end, want in cases:
        app = Figedit(program, x, env=env)
        try:
            end(app)
            rc = app.wait_exit()
            check(rc == want, f"{name}: exit code {rc}, not {want}; standard error: "
                  f"{app.error_text()!r}")
            check(not app.error_text(), f"{name}: wrote {app.error_text()!r}")
        finally:
            app.kill()
        if after:
            after(name)


def test_endings(program):
    """Closing the window, SIGTERM, SIGINT, SIGHUP and SIGQUIT end figedit with 0, as Esc does;
    Ctrl+Break ends it with 255 at once."""
    with XServer() as x:
        check_endings(program, x, ending_cases(x))


def test_late_wakeups(program):
    """SDL wakes its own wait for events with a message to the window on a second X
    connection; requests on two connections have no order, so a busy server may handle the
    window's destruction first, and the BadWindow that earns ends the program through Xlib
    with 1. With every such wake-up held back until its connection closes (a preloaded
    library does it), each ending, after the pointer has moved, still ends as it should,
    with nothing on standard error."""
    preload = os.environ.get("FIGEDIT_LATE_WAKEUPS", "")
    check(os.path.isfile(preload), f"FIGEDIT_LATE_WAKEUPS={preload!r} names no library")
    with XServer() as x, tempfile.TemporaryDirectory() as scratch:
        log = os.path.join(scratch, "late-wakeups.log")
        asan = ":".join(o for o in (os.environ.get("ASAN_OPTIONS"),
                                    "verify_asan_link_order=0") if o)
        env = dict(x.env, LD_PRELOAD=preload, FIGEDIT_LATE_WAKEUPS_LOG=log, ASAN_OPTIONS=asan)

        def moved_first(end):
            def run(app):
                # Motion while the program waits: SDL's wait, were it used, sends a wake-up.
                for sx, sy in [(560, 120), (520, 120)]:
                    app.move(sx, sy)
                    app.settled(lambda p: len(p.points(WHITE, (sx - 10, sy - 10, sx + 10,
                                                                sy + 10))) == 32,
                                what="the pointer square to follow the pointer")
                end(app)
            return run

        def all_sent_late(name):
            # The library's log: "held: N late: M", once the program closed its connections.
            check(os.path.exists(log), f"{name}: the program did not close its X connections")
            with open(log) as f:
                words = f.read().split()
            check(len(words) == 4 and words[0] == "held:" and words[1] == words[3],
                  f"{name}: the preloaded library's log says {' '.join(words)!r}")
            os.remove(log)

        cases = [(name, moved_first(end), want) for name, end, want in
                 ending_cases(x) + [("Esc", lambda app: app.keys("Escape"), 0)]]
        check_endings(program, x, cases, env=env, after=all_sent_late)


def run_failing(program, env, stdin_mode):
    """Runs figedit as it fails to start: (exit code, standard error bytes)."""
    stdin_redirect = "0<&-" if stdin_mode == "closed" else "</dev/null"
    result = subprocess.run(["bash", "-c", f'exec "$0" {stdin_redirect}', program], env=env,
                            capture_output=True, timeout=20)
    # bash's own complaint about a locale this machine lacks is not figedit's.
    err = re.sub(rb"^bash: warning: setlocale: [^\n]*\n", b"", result.stderr)
    return result.returncode, err


def message_lines(*lines):
    return "".join(line + "\n" for line in lines).encode("utf-8")


NO_MOUSE = "На компьютере не обнаружена мышь"
NO_GRAPHICS = "Не смог войти в графический режим"
PRESS_ANY_KEY = "Нажмите любую клавишу"
# The program's English after each of the editor's lines, where the locale is not Russian.
NO_MOUSE_EN = "(No mouse was found on the computer)"
NO_GRAPHICS_EN = "(Could not enter graphics mode)"
PRESS_ANY_KEY_EN = "(Press any key)"
NO_WINDOW_REASON = "figedit: no window could be opened: "


def test_no_mouse(program):
    """Without a display server or a pointing device: the no-mouse message, exit code 1."""
    if not no_pointer_here():
        print("skip: this machine has a pointing device")
        return "skip"
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LC_ALL"] = "C.UTF-8"
    for stdin_mode in ("null", "closed"):
        rc, err = run_failing(program, env, stdin_mode)
        check(rc == 1, f"stdin {stdin_mode}: exit code {rc}, not 1")
        check(err == message_lines(NO_MOUSE, NO_MOUSE_EN, PRESS_ANY_KEY, PRESS_ANY_KEY_EN),
              f"stdin {stdin_mode}: standard error was {err!r}")
    # A Russian locale reads the editor's lines alone.
    rc, err = run_failing(program, dict(env, LC_ALL="ru_RU.UTF-8"), "null")
    check(rc == 1 and err == message_lines(NO_MOUSE, PRESS_ANY_KEY),
          f"Russian locale: exit code {rc}, standard error was {err!r}")


def check_no_window_reason(line, display, what):
    """The line after the no-graphics message says why, with SDL's error and the display."""
    check(line.startswith(NO_WINDOW_REASON) and len(line) > len(NO_WINDOW_REASON) and
          f"DISPLAY is '{display}'" in line, f"{what}: no reason given: {line!r}")


def unused_display():
    for n in range(900, 1000):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return f":{n}"
    raise Failure("no unused display number")


def test_no_display(program):
    """With a pointing device (a display named) but no server behind it: the graphics
    message, exit code 2, in the locale's encoding."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER") and not k.startswith("LC_")}
    env["DISPLAY"] = unused_display()
    env["LC_ALL"] = "C.UTF-8"
    for stdin_mode in ("null", "closed"):
        rc, err = run_failing(program, env, stdin_mode)
        check(rc == 2, f"stdin {stdin_mode}: exit code {rc}, not 2 ({err!r})")
        lines = err.decode("utf-8").split("\n")
        check(len(lines) == 6 and lines[:2] == [NO_GRAPHICS, NO_GRAPHICS_EN] and
              lines[3:] == [PRESS_ANY_KEY, PRESS_ANY_KEY_EN, ""],
              f"stdin {stdin_mode}: standard error was {err!r}")
        check_no_window_reason(lines[2], env["DISPLAY"], f"stdin {stdin_mode}")
    # A Russian locale reads the editor's lines and the reason.
    rc, err = run_failing(program, dict(env, LC_ALL="ru_RU.UTF-8"), "null")
    lines = err.decode("utf-8").split("\n")
    check(rc == 2 and len(lines) == 4 and lines[0] == NO_GRAPHICS and
          lines[2:] == [PRESS_ANY_KEY, ""], f"Russian locale: standard error was {err!r}")
    check_no_window_reason(lines[1], env["DISPLAY"], "Russian locale")

    # On a terminal it waits for one key, without Enter, and leaves the terminal as it was.
    controller, terminal = pty.openpty()
    try:
        settings = termios.tcgetattr(terminal)
        app = subprocess.Popen([program], env=env, stdin=terminal, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        try:
            time.sleep(0.5)
            check(app.poll() is None, "figedit did not wait for a key on a terminal")
            os.write(controller, b"q")
            rc = app.wait(timeout=10)
        finally:
            if app.poll() is None:
                app.kill()
                app.wait()
        check(rc == 2, f"on a terminal: exit code {rc}, not 2")
        check(termios.tcgetattr(terminal) == settings, "the terminal was not put back")
    finally:
        os.close(controller)
        os.close(terminal)

    # A code page 866 locale, made on the spot where the tools for it are installed.
    with tempfile.TemporaryDirectory() as locales:
        made = subprocess.run(["localedef", "-i", "ru_RU", "-f", "IBM866",
                               os.path.join(locales, "ru_RU.IBM866")],
                              capture_output=True, timeout=60) if _have("localedef") else None
        if made is None or made.returncode != 0:
            print("note: no code page 866 locale here; checked UTF-8 only")
            return
        env866 = dict(env, LOCPATH=locales, LC_ALL="ru_RU.IBM866")
        rc, err = run_failing(program, env866, "null")
        check(rc == 2, f"code page 866: exit code {rc}")
        lines = err.split(b"\n")
        check(len(lines) == 4 and lines[0] == NO_GRAPHICS.encode("cp866") and
              lines[2:] == [PRESS_ANY_KEY.encode("cp866"), b""],
              f"code page 866: standard error was {err.hex(' ')}")
        check_no_window_reason(lines[1].decode("ascii", "replace"), env["DISPLAY"],
                               "code page 866")
        check(err.startswith(bytes.fromhex("8D A5 20")), "code page 866 bytes of 'Не '")


def no_core_files():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def test_signals_in_wait(program):
    """A signal that ends figedit while its start-up message waits for a key on a terminal
    (SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGQUIT; without a mouse and without graphics) leaves
    the terminal's modes as they were, and figedit ends by that signal."""
    base = {k: v for k, v in os.environ.items()
            if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER") and not k.startswith("LC_")}
    base["LC_ALL"] = "C.UTF-8"
    paths = [("no graphics", dict(base, DISPLAY=unused_display()))]
    if no_pointer_here():
        paths.append(("no mouse", {k: v for k, v in base.items() if k != "DISPLAY"}))
    else:
        print("note: this machine has a pointing device; the no-mouse path is not checked")
    signals = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGPIPE, signal.SIGQUIT]
    for path, env in paths:
        for sig in signals:
            what = f"{path}, {sig.name}"
            controller, terminal = pty.openpty()
            try:
                settings = termios.tcgetattr(terminal)
                # SIGQUIT's default action writes a core file: none here.
                app = subprocess.Popen([program], env=env, stdin=terminal,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       preexec_fn=no_core_files)
                try:
                    # Waiting: the terminal has gone raw.
                    wait_until(lambda: not termios.tcgetattr(terminal)[3] & termios.ICANON, 10,
                               f"{what}: the wait for a key")
                    app.send_signal(sig)
                    rc = app.wait(timeout=10)
                finally:
                    if app.poll() is None:
                        app.kill()
                        app.wait()
                check(termios.tcgetattr(terminal) == settings,
                      f"{what}: the terminal was left with other modes")
                check(rc == -sig, f"{what}: figedit ended with {rc}, not by the signal")
            finally:
                os.close(controller)
                os.close(terminal)


def _have(tool):
    return any(os.access(os.path.join(d, tool), os.X_OK)
               for d in os.environ.get("PATH", "").split(os.pathsep))


TESTS = {
    "keyboard": test_keyboard,
    "editing": test_editing,
    "scaled": test_scaled,
    "endings": test_endings,
    "late_wakeups": test_late_wakeups,
    "start_scale": test_start_scale,
    "pointer_rim": test_pointer_rim,
    "small_stack": test_small_stack,
    "display_lost": test_display_lost,
    "no_mouse": test_no_mouse,
    "no_display": test_no_display,
    "signals_in_wait": test_signals_in_wait,
}

if __name__ == "__main__":
    sys.exit(main(TESTS))
