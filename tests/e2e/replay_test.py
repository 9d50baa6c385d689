#!/usr/bin/env python3
"""figedit's program around the editor, end to end: recording the window tests' scenes and
replaying them without a display to the same picture, replaying in a window, F12
screenshots, full screen under a window manager, and the command line's answers.

    replay_test.py TEST PROGRAM

Exit code 0 when the test passed, 1 when it failed, 77 when it cannot run here.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_test  # noqa: E402
from xsession import (  # noqa: E402
    GREEN, SCREEN_H, SCREEN_W, WHITE, Failure, FakeWindowManager, Figedit, Picture, XServer,
    bounds, check,
    close_window, first_difference, main, read_png, start_window_manager, wait_until)

BLACK = (0, 0, 0)


def headless_env():
    """The environment with no display at all: a headless replay must not need one."""
    return {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


def sanitized(program):
    """Whether the program is the sanitizer build, which cannot start under a small memory
    limit at all (its shadow memory, or the loader mapping its libraries, fails first)."""
    found = subprocess.run(["ldd", program], capture_output=True)
    return b"libasan" in found.stdout


def replay_to_png(program, recording, png):
    result = subprocess.run([program, "--replay", recording, "--png", png], env=headless_env(),
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    check(result.returncode == 0,
          f"--replay {recording} --png ended with {result.returncode}: {result.stderr!r}")
    return read_png(png)


def logical(picture):
    """The 640 x 480 picture in a window that may be scaled by a whole number."""
    factor = picture.width // SCREEN_W
    return picture if factor == 1 else picture.downscaled(factor)


def record_scene(program, scene, folder):
    """Runs one window test with --record: the recording's path and the pictures the window
    showed before each Esc."""
    recording = os.path.join(folder, f"{scene}.rec")
    Figedit.extra_args = ["--record", recording]
    Figedit.pictures_before_esc = []
    try:
        window_test.TESTS[scene](program)
        pictures = Figedit.pictures_before_esc
    finally:
        Figedit.extra_args = []
        Figedit.pictures_before_esc = None
    check(len(pictures) == 1, f"{scene}: {len(pictures)} pictures before Esc, not 1")
    return recording, logical(pictures[0])


def round_trip(program, scene):
    """The scene recorded in the window replays headless to exactly what the window showed
    last, and twice to the same file."""
    with tempfile.TemporaryDirectory() as folder:
        recording, shown = record_scene(program, scene, folder)
        replayed = replay_to_png(program, recording, os.path.join(folder, "replay.png"))
        difference = first_difference(shown, replayed)
        if difference:
            keep = os.environ.get("FIGEDIT_ARTIFACTS", tempfile.gettempdir())
            for name in ("replay.png", f"{scene}.rec"):
                shutil.copy(os.path.join(folder, name), os.path.join(keep, f"{scene}-{name}"))
            shown.save_png(os.path.join(keep, f"{scene}-window.png"))
            check(False, f"{scene}: the replay differs from the window, {difference} "
                         f"(pictures and recording kept in {keep})")
        replay_to_png(program, recording, os.path.join(folder, "again.png"))
        with open(os.path.join(folder, "replay.png"), "rb") as a, \
                open(os.path.join(folder, "again.png"), "rb") as b:
            check(a.read() == b.read(), f"{scene}: two replays wrote different files")


def test_round_trip_keyboard(program):
    round_trip(program, "keyboard")


def test_round_trip_editing(program):
    round_trip(program, "editing")


def test_round_trip_scaled(program):
    round_trip(program, "scaled")


def wakeups(pid):
    """How often the process's main thread has gone to sleep of its own accord."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0


def test_window_replay(program):
    """--replay in a window plays the recording to its last picture, which stays, the title
    saying the replay has ended, until the person presses Esc or closes the window; the
    recorded run's own Esc ends the replay, not the program; the person's own keys and clicks
    do not join in."""
    with tempfile.TemporaryDirectory() as folder:
        recording = os.path.join(folder, "run.rec")
        with XServer() as x:
            app = Figedit(program, x, args=["--record", recording])
            try:
                app.move(560, 120)
                app.keys("r", "c", "Tab", "Right", "Right", "b")
                app.move(200, 400)
                app.x.xdotool("click", "1")
                shown = app.settled()
                app.keys("Escape")
                rc = app.wait_exit()
                check(rc == 0, f"the recorded run ended with {rc}: {app.error_text()!r}")
            finally:
                app.kill()
        with open(recording) as f:
            lines = f.read().splitlines()
        check(lines[-2].split()[1:] == ["key", "27"] and lines[-1].startswith("end "),
              f"the recording does not end with Esc: {lines[-2:]}")
        # The same run without its Esc.
        cut = os.path.join(folder, "cut.rec")
        with open(cut, "w") as f:
            f.write("\n".join(lines[:-2] + [lines[-1]]) + "\n")
        for name, path, stop in [("with the recorded Esc", recording, "Esc"),
                                 ("without Esc", cut, "close")]:
            with XServer() as x:
                app = Figedit(program, x, args=["--replay", path])
                try:
                    replayed = app.settled(lambda p: first_difference(p, shown) is None,
                                           timeout=30,
                                           what=f"{name}: the replay to reach the picture")
                    wait_until(lambda: "replay has ended" in window_title(app), 5,
                               f"{name}: the title to say the replay has ended")
                    # Keys typed now are not the recording's: l adds nothing.
                    app.keys("l")
                    app.move(100, 100)
                    time.sleep(0.5)
                    check(app.process.poll() is None, f"{name}: the window closed by itself")
                    check(first_difference(app.settled(), replayed) is None,
                          f"{name}: a key typed after the replay changed the picture")
                    if stop == "Esc":
                        app.keys("Escape")
                    else:
                        close_window(x.display, app.window)
                    rc = app.wait_exit()
                    check(rc == 0 and not app.error_text(),
                          f"{name}: {stop} ended the replay with {rc}: {app.error_text()!r}")
                finally:
                    app.kill()

        # A reset line after start-up is never read, and the end is billions of passes on:
        # once the last input is shown the window waits for its own events alone instead of
        # waking for empty passes.
        idle = os.path.join(folder, "idle.rec")
        with open(idle, "w") as f:
            f.write("figedit recording 1\nseed 1\n0 mouse 0 320 240\n2 key 114\n"
                    "3 reset 0xFFFF 3\nend 4000000000\n")
        with XServer() as x:
            app = Figedit(program, x, args=["--replay", idle])
            try:
                app.settled(lambda p: len(p.points(GREEN)) > 21 * 21 + 20, timeout=10,
                            what="the idle replay's rectangle")
                before = wakeups(app.process.pid)
                time.sleep(2)
                woke = wakeups(app.process.pid) - before
                check(woke < 20, f"the idle replay woke {woke} times in 2 s")
                close_window(x.display, app.window)
                check(app.wait_exit() == 0, "closing the idle replay's window did not end it")
            finally:
                app.kill()


def test_record_endings(program):
    """However the recorded run ends (the window closed, SIGTERM, SIGHUP, SIGQUIT, Ctrl+Break),
    the recording is whole and replays to the last picture the window showed."""
    with tempfile.TemporaryDirectory() as folder, XServer() as x:
        cases = [
            ("window close", lambda app: close_window(x.display, app.window), 0),
            ("SIGTERM", lambda app: app.process.send_signal(signal.SIGTERM), 0),
            ("SIGHUP", lambda app: app.process.send_signal(signal.SIGHUP), 0),
            ("SIGQUIT", lambda app: app.process.send_signal(signal.SIGQUIT), 0),
            ("Ctrl+Break", lambda app: app.keys("ctrl+Pause"), 255),
        ]
        for name, end, want in cases:
            recording = os.path.join(folder, "run.rec")
            app = Figedit(program, x, args=["--record", recording])
            try:
                app.move(500, 100)
                app.keys("l", "e", "Tab")
                app.move(300, 420)
                shown = app.settled()
                end(app)
                rc = app.wait_exit()
                check(rc == want, f"{name}: exit code {rc}, not {want}: {app.error_text()!r}")
            finally:
                app.kill()
            replayed = replay_to_png(program, recording, os.path.join(folder, "run.png"))
            difference = first_difference(shown, replayed)
            check(difference is None, f"{name}: the replay differs from the window: {difference}")


def test_record_keeps_old(program):
    """--record over an old recording replaces it only once the run has started: a run that
    cannot start (no window: 2; no mouse: 1) leaves it as it was and nothing else behind; a
    run that starts puts the new recording at its name at once."""
    old = b"figedit recording 1\nseed 1\n0 mouse 0 320 240\n1 key 114\nend 2\n"
    no_window = dict(headless_env(), DISPLAY=window_test.unused_display())
    cases = [("no window", no_window, 2)]
    if window_test.no_pointer_here():
        cases.append(("no mouse", headless_env(), 1))
    else:
        print("note: this machine has a pointing device; the no-mouse path is not checked")
    with tempfile.TemporaryDirectory() as folder:
        recording = os.path.join(folder, "old.rec")
        for name, env, want in cases:
            with open(recording, "wb") as f:
                f.write(old)
            result = subprocess.run([program, "--record", recording], env=env,
                                    stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
            check(result.returncode == want, f"{name}: exit code {result.returncode}, not {want}")
            with open(recording, "rb") as f:
                check(f.read() == old, f"{name}: the old recording was changed")
            check(os.listdir(folder) == ["old.rec"], f"{name}: left {os.listdir(folder)}")

        with XServer() as x:
            app = Figedit(program, x, args=["--record", recording])
            try:
                with open(recording, "rb") as f:
                    now = f.read()
                check(now != old and now.startswith(b"figedit recording 1\n"),
                      f"the started run's recording is not at its name: {now[:60]!r}")
                app.keys("Escape")
                check(app.wait_exit() == 0, "Esc did not end the recorded run with 0")
            finally:
                app.kill()
        with open(recording) as f:
            lines = f.read().splitlines()
        check(lines[-2].split()[1:] == ["key", "27"] and lines[-1].startswith("end "),
              f"the new recording ends {lines[-2:]}")
        check(os.listdir(folder) == ["old.rec"], f"the run left {os.listdir(folder)}")


def test_record_failure(program):
    """A recording that cannot be written: onto a full device figedit says so before any
    window opens (exit 73); when the disk fills during the run, it says so at once on
    standard error and in the title, with the reason, the editor goes on, the file keeps
    only whole lines, and the run ends with 73, even when the display is lost after; a
    recording that failed before the window opened does not replace an older one."""
    with XServer() as x:
        result = subprocess.run([program, "--record", "/dev/full"], env=x.env,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    said = result.stderr.decode()
    check(result.returncode == 73 and "'/dev/full': No space left on device" in said,
          f"recording onto /dev/full ended with {result.returncode}: {said!r}")

    # A disk that fills during start-up, after the header (files may grow to 64 bytes): the
    # run goes on, but an older recording is not replaced by the stub.
    with tempfile.TemporaryDirectory() as folder, XServer() as x:
        recording = os.path.join(folder, "old.rec")
        with open(recording, "wb") as f:
            f.write(b"an older recording")
        app = Figedit(program, x, args=["--record", recording],
                      # Standard error through a pipe to a process without the limit.
                      shell_prefix="exec 3>&2 2> >(exec cat >&3) && "
                                   "prlimit --pid $$ --fsize=64")
        try:
            wait_until(lambda: "cannot write" in app.error_text(), 5,
                       "the start-up's failure on standard error")
            app.keys("Escape")
            rc = app.wait_exit()
            said = app.error_text()
            check(rc == 73 and "nothing was put in its place" in said,
                  f"a failure in start-up ended with {rc}: {said!r}")
        finally:
            app.kill()
        with open(recording, "rb") as f:
            check(f.read() == b"an older recording", "a failed start-up replaced the recording")
        check(os.listdir(folder) == ["old.rec"], f"a failed start-up left {os.listdir(folder)}")

    # A file may grow to 1 KB here: the pointer's wandering fills it. The limit is a full disk
    # to figedit (a write fails with "File too large"), not a signal that ends it.
    fill = "ulimit -f 1"
    for ending in ("Esc", "display lost"):
        with tempfile.TemporaryDirectory() as folder, XServer() as x:
            recording = os.path.join(folder, "run.rec")
            app = Figedit(program, x, args=["--record", recording], shell_prefix=fill)
            try:
                for i in range(200):
                    app.move(100 + i % 50 * 7, 100 + i // 50 * 60)
                    if "cannot write" in app.error_text():
                        break
                    time.sleep(0.01)
                said = wait_until(lambda: "cannot write" in app.error_text() and app.error_text(),
                                  5, f"{ending}: the failure on standard error")
                check(f"'{recording}': File too large" in said, f"{ending}: said {said!r}")
                title = wait_until(lambda: "File too large" in window_title(app)
                                   and window_title(app), 5, f"{ending}: the title to say it")
                check(title.startswith("figedit - "), f"{ending}: title {title!r}")
                # The editor goes on: r adds a rectangle.
                app.move(560, 120)
                app.keys("r")
                app.settled(lambda p: len(p.points(GREEN)) > 21 * 21,
                            what=f"{ending}: the editor to go on after the failure")
                if ending == "Esc":
                    app.keys("Escape")
                else:
                    x.process.kill()
                    x.process.wait()
                rc = app.wait_exit(timeout=20)
                said = app.error_text()
                check(rc == 73 and "could not be written completely" in said,
                      f"{ending}: ended with {rc}: {said!r}")
            finally:
                app.kill()
            with open(recording, "rb") as f:
                text = f.read()
            check(text.startswith(b"figedit recording 1\n") and text.endswith(b"\n")
                  and b"\nend " not in text, f"{ending}: the file ends {text[-40:]!r}")
            last = text.decode().splitlines()[-1].split()
            check(last[1] == "mouse" and len(last) == 5, f"{ending}: the last line is {last}")


def test_full_screen_editing(program):
    """The editing scene of the window tests, every step of it, in full screen under a window
    manager: keys, clicks on outlines, drags (one leaving the picture), both other buttons
    and the colour square."""
    if shutil.which("openbox") is None:
        print("skip: openbox is not installed")
        return "skip"
    XServer.with_window_manager = True
    Figedit.full_screen = True
    try:
        window_test.TESTS["editing"](program)
    finally:
        XServer.with_window_manager = False
        Figedit.full_screen = False


def window_title(app):
    return app.x.xdotool("getwindowname", app.window).strip()


def test_screenshot(program):
    """F12 writes the picture as shown into $XDG_PICTURES_DIR, named by date and time, and the
    title says where; the title goes back to figedit; in a window opened with --scale 2 the
    screenshot is still 640 x 480; a folder that cannot be written is said in the title and
    changes nothing else."""
    with tempfile.TemporaryDirectory() as pictures, XServer() as x:
        env = dict(x.env, XDG_PICTURES_DIR=pictures)
        app = Figedit(program, x, env=env)
        try:
            # The title of a session kept in the state folder says where.
            plain = window_title(app)
            check(plain.startswith("figedit - kept in "), f"the first title is {plain!r}")
            app.move(560, 120)
            app.keys("r", "e", "b")
            shown = app.settled()
            app.keys("F12")
            saved = wait_until(lambda: os.listdir(pictures), 5, "a screenshot file")
            time.sleep(0.2)  # a file half written would show by now
            saved = os.listdir(pictures)
            check(len(saved) == 1, f"F12 wrote {saved}")
            name = saved[0]
            check(name.startswith("figedit-") and name.endswith(".png") and len(name) == 31,
                  f"screenshot name {name}")
            path = os.path.join(pictures, name)
            title = wait_until(lambda: path in window_title(app) and window_title(app), 5,
                               "the title to name the file")
            check("saved" in title, f"title {title!r}")
            difference = first_difference(read_png(path), shown)
            check(difference is None, f"the screenshot is not what the window shows: {difference}")
            check(first_difference(app.settled(), shown) is None, "F12 changed the picture")
            wait_until(lambda: window_title(app) == plain, 10, "the title to go back")

            # A second one in the same second gets a name of its own.
            app.keys("F12", "F12")
            wait_until(lambda: len(os.listdir(pictures)) == 3, 5, "three screenshot files")
        finally:
            app.kill()

        # --scale 2 opens the window at 1280 x 960; a screenshot is still 640 x 480.
        for name in os.listdir(pictures):
            os.remove(os.path.join(pictures, name))
        app = Figedit(program, x, env=env, args=["--scale", "2"])
        try:
            check(app.geometry() == (1280, 960), f"--scale 2 opened {app.geometry()}")
            app.move(2 * 560, 2 * 120)
            app.keys("c")
            shown = app.settled(lambda p: len(p.points(GREEN)) > 4 * 21 * 21).downscaled(2)
            app.keys("F12")
            saved = wait_until(lambda: os.listdir(pictures), 5, "a screenshot of the scaled window")
            time.sleep(0.2)
            saved = os.listdir(pictures)
            difference = first_difference(read_png(os.path.join(pictures, saved[0])), shown)
            check(difference is None, f"the scaled window's screenshot: {difference}")
        finally:
            app.kill()

        # /proc is a folder no one can create files in, root included.
        env = dict(x.env, XDG_PICTURES_DIR="/proc")
        app = Figedit(program, x, env=env)
        try:
            app.move(560, 120)
            app.keys("c")
            before = app.settled()
            app.keys("F12")
            title = wait_until(lambda: "not saved" in window_title(app) and window_title(app), 5,
                               "the title to say the screenshot failed")
            check("/proc/figedit-" in title, f"the failure does not say where: {title!r}")
            check(first_difference(app.settled(), before) is None, "a failed F12 changed the picture")
            app.keys("r")
            app.settled(lambda p: len(p.points(GREEN)) > len(before.points(GREEN)),
                        what="the editor to go on after a failed screenshot")
            app.keys("Escape")
            check(app.wait_exit() == 0, "Esc after a failed screenshot did not end with 0")
        finally:
            app.kill()

    # user-dirs.dirs is read once, at start-up: made a FIFO afterwards (reading it would block
    # the window), it is not looked at again, and F12 still saves where it named.
    with tempfile.TemporaryDirectory() as config, tempfile.TemporaryDirectory() as pictures, \
            XServer() as x:
        user_dirs = os.path.join(config, "user-dirs.dirs")
        with open(user_dirs, "w") as f:
            f.write(f'XDG_PICTURES_DIR="{pictures}"\n')
        env = {k: v for k, v in x.env.items() if k != "XDG_PICTURES_DIR"}
        env["XDG_CONFIG_HOME"] = config
        app = Figedit(program, x, env=env)
        try:
            app.move(560, 120)
            app.keys("c")
            before = app.settled()
            os.remove(user_dirs)
            os.mkfifo(user_dirs)
            app.keys("F12")
            wait_until(lambda: os.listdir(pictures), 5, "a screenshot where user-dirs.dirs said")
            app.keys("r")
            app.settled(lambda p: len(p.points(GREEN)) > len(before.points(GREEN)),
                        what="the editor to go on after F12")
            app.keys("Escape")
            check(app.wait_exit() == 0, "Esc after the screenshot did not end with 0")
        finally:
            app.kill()


def window_manager(x):
    """openbox on the server, or None where it is not installed."""
    if shutil.which("openbox") is None:
        return None
    return start_window_manager(x)


def test_full_screen(program):
    """F11 and Alt+Enter switch full screen on and off under a window manager: the picture at
    the largest whole-number scale, centred, black around; clicks and drags map to the
    picture; keys keep working; back in the window it is 640 x 480 again and no smaller."""
    with XServer(1600, 1200) as x:
        wm = window_manager(x)
        if wm is None:
            print("skip: openbox is not installed")
            return "skip"
        try:
            app = Figedit(program, x)
            try:
                app.move(560, 120)
                app.keys("r")
                window_pic = app.settled()
                app.keys("F11")
                wait_until(lambda: app.geometry() == (1600, 1200), 5, "full screen")
                # The pointer is kept over the same logical pixel, at (160 + 2x, 120 + 2y).
                wait_until(lambda: x.pointer() == (160 + 2 * 560, 120 + 2 * 120), 5,
                           "the pointer kept by full screen")
                full = app.settled(lambda p: p.width == 1600 and p.at(160, 120) != BLACK)
                # 640 x 480 at scale 2 is 1280 x 960, centred: 160 and 120 pixels of black.
                inner = Picture(1280, 960, [row[160:1440] for row in full.rows[120:1080]])
                check(all(c == BLACK for c in full.rows[119][160:1440] + full.rows[1080][160:1440]
                          + [row[159] for row in full.rows] + [row[1440] for row in full.rows]),
                      "the border around the picture is not black")
                difference = first_difference(inner.downscaled(2), window_pic)
                check(difference is None, f"full screen is not the window's picture: {difference}")

                # A click on the rectangle's left edge selects it: (x, y) is at
                # (160 + 2x, 120 + 2y) on the screen.
                outline = window_pic.points(GREEN) - window_pic.points(GREEN, (10, 10, 30, 30))
                x1, y1, x2, y2 = bounds(outline)
                app.move(160 + 2 * 100, 120 + 2 * 300)
                app.x.xdotool("click", "1")
                app.move(160 + 2 * x1, 120 + 2 * ((y1 + y2) // 2))
                app.x.xdotool("click", "1")
                app.move(160 + 2 * 560, 120 + 2 * 120)
                selected = app.settled(
                    lambda p: logical_points(p, WHITE) - pointer_box(560, 120) == outline,
                    what="the rectangle selected by a click in full screen")
                # A drag of 20 screen pixels right moves it 10 logical pixels.
                app.move(160 + 2 * x1, 120 + 2 * y1)
                app.x.xdotool("mousedown", "1")
                for i in range(1, 5):
                    app.move(160 + 2 * x1 + 5 * i, 120 + 2 * y1)
                    time.sleep(0.03)
                app.x.xdotool("mouseup", "1")
                app.move(160 + 2 * 560, 120 + 2 * 120)
                moved = {(px + 10, py) for px, py in outline}
                app.settled(lambda p: logical_points(p, WHITE) - pointer_box(560, 120) == moved,
                            what="the drag to move the rectangle by 10 in full screen")
                # Keys act as before: Right moves it by 5 more.
                app.keys("Right")
                moved = {(px + 5, py) for px, py in moved}
                app.settled(lambda p: logical_points(p, WHITE) - pointer_box(560, 120) == moved,
                            what="Right to move the rectangle in full screen")
                del selected

                app.keys("alt+Return")
                wait_until(lambda: app.geometry() == (640, 480), 5, "the window back at 640 x 480")
                back = app.settled(lambda p: p.width == 640)
                check(logical_points(back, WHITE) - pointer_box(560, 120) == moved,
                      "leaving full screen changed the picture")
                app.keys("F11")
                wait_until(lambda: app.geometry() == (1600, 1200), 5, "full screen by F11 again")
                app.keys("F11")
                wait_until(lambda: app.geometry() == (640, 480), 5, "F11 to leave full screen")
                x.xdotool("windowsize", app.window, 300, 200)
                time.sleep(0.5)
                width, height = app.geometry()
                check(width >= 640 and height >= 480, f"the window shrank to {width} x {height}")
                app.keys("Escape")
                check(app.wait_exit() == 0, "Esc did not end figedit with 0")
            finally:
                app.kill()
        finally:
            wm.terminate()
            wm.wait(timeout=10)


def pointer_square(x, y):
    """The 32 points of the editor's pointer square around (x, y)."""
    return {(px, py) for px in range(x - 4, x + 5) for py in range(y - 4, y + 5)
            if px in (x - 4, x + 4) or py in (y - 4, y + 4)}


def mouse_positions(recording):
    """Every pointer position the editor read in a recorded run, in order."""
    with open(recording) as f:
        return [(int(w[3]), int(w[4])) for w in (line.split() for line in f)
                if len(w) == 5 and w[1] == "mouse"]


def full_screen_round_trips(app, x, at, rounds):
    """F11 on and off rounds times with the pointer left alone at picture pixel at: in full
    screen the window is the screen, the picture is at scale 2 and centred with the pointer
    square at, and the host pointer over that pixel; back in the window it is at its old place
    and size with the square at the same pixel."""
    start = app.place()
    square = pointer_square(*at)
    for i in range(rounds):
        app.keys("F11")
        wait_until(lambda: app.geometry() == x.size, 5, f"round {i}: full screen")
        app.settled(lambda p: full_screen_pointer_at(p, x.size, at),
                    what=f"round {i}: the pointer square at {at} in full screen")
        want = (160 + 2 * at[0], 120 + 2 * at[1])
        check(x.pointer() == want,
              f"round {i}: in full screen the pointer is at {x.pointer()}, not {want}")
        app.keys("F11")
        wait_until(lambda: app.geometry() == (SCREEN_W, SCREEN_H), 5, f"round {i}: the window")
        app.settled(lambda p: p.width == SCREEN_W and p.points(WHITE) & pointer_box(*at) == square,
                    what=f"round {i}: the pointer square at {at} in the window")
        check(app.place() == start,
              f"round {i}: the window came back at {app.place()}, not {start}")
        want = (start[0] + at[0], start[1] + at[1])
        check(x.pointer() == want,
              f"round {i}: in the window the pointer is at {x.pointer()}, not {want}")


def full_screen_pointer_at(picture, size, at):
    """Whether a full-screen picture shows the pointer square at picture pixel at; false for
    a frame not yet drawn at the full-screen scale."""
    if (picture.width, picture.height) != size:
        return False
    try:
        return logical_points(picture, WHITE) & pointer_box(*at) == pointer_square(*at)
    except Failure:
        return False


def test_full_screen_pointer(program):
    """F11 leaves the pointer over the picture pixel it was on, both ways, under a window
    manager: the editor reads no other position at any pass of the switches (the recording
    holds every position it read), the host pointer is over that pixel, and a move after the
    switch maps as before."""
    with tempfile.TemporaryDirectory() as folder, XServer(1600, 1200) as x:
        wm = window_manager(x)
        if wm is None:
            print("skip: openbox is not installed")
            return "skip"
        try:
            recording = os.path.join(folder, "run.rec")
            app = Figedit(program, x, args=["--record", recording])
            try:
                at = (500, 350)
                app.move(*at)
                app.settled(lambda p: p.points(WHITE) == pointer_square(*at),
                            what="the pointer square to follow the pointer")
                full_screen_round_trips(app, x, at, 3)
                app.move(200, 100)
                app.settled(lambda p: p.points(WHITE) == pointer_square(200, 100),
                            what="the pointer square to follow a move after the switches")
                app.keys("Escape")
                check(app.wait_exit() == 0, "Esc did not end figedit with 0")
            finally:
                app.kill()
        finally:
            wm.terminate()
            wm.wait(timeout=10)
        seen = mouse_positions(recording)
        first = seen.index(at)
        during = seen[first:seen.index((200, 100))]
        check(set(during) == {at}, f"during the switches the editor read the pointer at {during}")


def test_full_screen_without_window_manager(program):
    """With no window manager F11 still makes the window the screen's size, at its top left,
    with the picture at scale 2, centred, and the pointer kept; F11 again puts it back where and
    as large as it was, and the picture and the pointer's mapping are as before."""
    with XServer(1600, 1200) as x:
        app = Figedit(program, x)
        try:
            app.move(560, 120)
            app.keys("r")
            at = (500, 350)
            app.move(*at)
            window_pic = app.settled(lambda p: p.points(WHITE) == pointer_square(*at),
                                     what="a rectangle and the pointer square")
            full_screen_round_trips(app, x, at, 2)
            # Full screen once more: the picture is the window's, the pointer maps to it.
            app.keys("F11")
            wait_until(lambda: app.geometry() == x.size, 5, "full screen")
            check(app.place() == (0, 0),
                  f"full screen is at {app.place()}, not the top left")
            full = app.settled(lambda p: full_screen_pointer_at(p, x.size, at))
            inner = Picture(1280, 960, [row[160:1440] for row in full.rows[120:1080]])
            difference = first_difference(inner.downscaled(2), window_pic)
            check(difference is None, f"full screen is not the window's picture: {difference}")
            app.move(160 + 2 * 100, 120 + 2 * 300)
            app.settled(lambda p: full_screen_pointer_at(p, x.size, (100, 300)),
                        what="a move in full screen to map to the picture")
            app.keys("F11")
            wait_until(lambda: app.geometry() == (SCREEN_W, SCREEN_H), 5, "the window again")

            # Motion is held until the switch back has put the pointer over its pixel again,
            # which a slow machine (the sanitizer build) takes a while to finish: the move is
            # made again until one comes after it.
            def moved_there():
                app.move(201, 200)
                app.move(200, 200)
                time.sleep(0.1)
                return app.picture().points(WHITE) == pointer_square(200, 200)

            wait_until(moved_there, 20, "a move in the window again to map to the picture")
            app.keys("Escape")
            check(app.wait_exit() == 0, "Esc did not end figedit with 0")
        finally:
            app.kill()


def test_full_screen_refused(program):
    """A window manager that announces full screen but never makes the window so: SDL would
    draw for a window of the screen's size that the server does not have. F11 is undone, the
    title says so, and the picture and the pointer's mapping stay those of the 640 x 480
    window, for this F11 and the next."""
    with XServer(1600, 1200) as x:
        wm = FakeWindowManager(x)
        try:
            app = Figedit(program, x)
            try:
                plain = window_title(app)
                app.move(560, 120)
                app.keys("r")
                at = (500, 350)
                app.move(*at)
                before = app.settled(lambda p: p.points(WHITE) == pointer_square(*at),
                                     what="a rectangle and the pointer square")
                for attempt in range(2):
                    wait_until(lambda: window_title(app) == plain, 10,
                               f"attempt {attempt}: the plain title")
                    app.keys("F11")
                    wait_until(lambda: "full screen failed" in window_title(app), 10,
                               f"attempt {attempt}: the title to say full screen failed")
                    check(app.geometry() == (SCREEN_W, SCREEN_H),
                          f"attempt {attempt}: the window is {app.geometry()}")
                    app.move(*at)
                    shown = app.settled(lambda p: p.points(WHITE) == pointer_square(*at),
                                        what=f"attempt {attempt}: the pointer square at {at}")
                    difference = first_difference(shown, before)
                    check(difference is None,
                          f"attempt {attempt}: the picture changed: {difference}")
                    app.move(200, 100)
                    app.settled(lambda p: p.points(WHITE) == pointer_square(200, 100),
                                what=f"attempt {attempt}: a move to map to the picture")
                app.keys("r")
                app.settled(lambda p: len(p.points(GREEN)) > len(before.points(GREEN)),
                            what="the editor to go on")
                app.keys("Escape")
                check(app.wait_exit() == 0, "Esc did not end figedit with 0")
            finally:
                app.kill()
        finally:
            wm.close()


def logical_points(picture, colour):
    """The points of one colour in the 640 x 480 picture of a window or a full screen."""
    if picture.width == SCREEN_W:
        return picture.points(colour)
    left, top = (picture.width - 2 * SCREEN_W) // 2, (picture.height - 2 * SCREEN_H) // 2
    inner = Picture(2 * SCREEN_W, 2 * SCREEN_H,
                    [row[left:left + 2 * SCREEN_W] for row in picture.rows[top:top + 2 * SCREEN_H]])
    return inner.downscaled(2).points(colour)


def pointer_box(x, y):
    """The pointer square around (x, y), and the status line and colour square, which are
    not figures."""
    return ({(px, py) for px in range(x - 4, x + 5) for py in range(y - 4, y + 5)}
            | {(px, py) for px in range(SCREEN_W) for py in range(0, 35)}
            | {(px, py) for px in range(SCREEN_W) for py in range(446, SCREEN_H)})


def run(program, *args, env=None):
    result = subprocess.run([program, *args], env=env or headless_env(), stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=30)
    return result.returncode, result.stdout.decode(), result.stderr.decode()


def test_command_line(program):
    """--help and --version answer on standard output with 0; a bad option or value says what
    is wrong with 64, and a bad recording where with 65, before any window could open (there
    is no display here); a refused replay writes no picture."""
    rc, out, err = run(program, "--help")
    check(rc == 0 and out.startswith("Usage: figedit") and not err, f"--help: {rc} {err!r}")
    for part in ("--record FILE", "--replay FILE", "--png OUT.png", "F12", "Alt+Enter", "64"):
        check(part in out, f"--help does not mention {part}")
    rc, out, err = run(program, "--version")
    check(rc == 0 and out.startswith("figedit ") and not err, f"--version: {rc} {out!r} {err!r}")

    with tempfile.TemporaryDirectory() as folder:
        png = os.path.join(folder, "out.png")
        gif = os.path.join(folder, "out.gif")
        bad = os.path.join(folder, "bad.rec")
        with open(bad, "w") as f:
            f.write("figedit recording 1\nseed 1\n0 mouse 0 320 240\n4 key 108\n4 joy\n")
        cut = os.path.join(folder, "cut.rec")
        with open(cut, "w") as f:
            f.write("figedit recording 1\nseed 1\n3 joystick 1\nend 4\n")
        header_cut = os.path.join(folder, "header.rec")
        with open(header_cut, "w") as f:
            f.write("figedit recording 1\nsee")
        good = os.path.join(folder, "good.rec")
        with open(good, "w") as f:
            f.write("figedit recording 1\nseed 1\n0 mouse 0 320 240\n1 key 114\nend 2\n")
        with open(good, "rb") as f:
            good_text = f.read()
        link = os.path.join(folder, "link.png")
        os.symlink(good, link)
        to_png = os.path.join(folder, "to-out.svg")
        os.symlink("out.png", to_png)
        cases = [
            (["--frobnicate"], 64, "unknown option '--frobnicate'"),
            (["--scale", "zero"], 64, "--scale 'zero'"),
            (["--png", png], 64, "--png needs --replay"),
            (["a.fig", "stray"], 64, "unexpected argument 'stray'"),
            (["a.fig", "--record", "r.rec"], 64, "cannot be used with --record"),
            # A drawing that is none is refused before any window, and left as it is.
            ([bad], 65, "bad.rec:5: unknown input 'joy'"),
            ([folder], 66, "Is a directory"),
            ([good, "--png", good], 64, "is the recording the picture comes from"),
            (["--replay", os.path.join(folder, "missing.rec"), "--png", png], 66,
             "missing.rec: No such file"),
            (["--replay", bad, "--png", png], 65, "bad.rec:5: unknown input 'joy'"),
            (["--replay", cut, "--png", png], 65, "cut.rec:3: unknown input 'joystick'"),
            (["--replay", cut], 65, "cut.rec:3:"),
            (["--replay", header_cut, "--png", png], 65,
             "header.rec:2: the recording was cut short before its seed line"),
            # Endless input is refused at its first line, in bounded memory.
            (["--replay", "/dev/zero", "--png", png], 65, "/dev/zero:1: not a figedit recording"),
            (["--record", os.path.join(folder, "no", "such.rec")], 73,
             "cannot write the recording"),
            # A folder is said before any window opens, not once the run has started.
            (["--record", folder], 73, "Is a directory"),
            (["--replay", folder, "--png", png], 66, "Is a directory"),
            (["--replay", good, "--png", os.path.join(folder, "no", "out.png")], 73,
             "out.png: No such file or directory"),
            (["--replay", good, "--png", "/dev/full"], 73, "No space left on device"),
            # The picture never replaces its own recording, by any name.
            (["--replay", good, "--png", good], 64, "is the recording the picture comes from"),
            (["--replay", good, "--png", os.path.join(folder, ".", "good.rec")], 64,
             "is the recording the picture comes from"),
            (["--replay", good, "--png", link], 64, "is the recording the picture comes from"),
            # Nor do the two pictures replace each other through a link.
            (["--replay", good, "--png", png, "--svg", to_png], 64,
             "--png and --svg name the same file"),
            # The story as a GIF: refused as the picture is.
            (["--gif", gif], 64, "--gif needs --replay"),
            ([good, "--gif", good], 64, "is the recording the picture comes from"),
            (["--replay", good, "--gif", link], 64, "is the recording the picture comes from"),
            (["--replay", good, "--gif", folder], 73, "Is a directory"),
            (["--replay", good, "--gif", "/dev/full"], 73, "No space left on device"),
            (["--replay", good, "--gif", os.path.join(folder, "no", "out.gif")], 73,
             "out.gif: No such file or directory"),
            (["--replay", good, "--png", png, "--gif", to_png], 64,
             "--png and --gif name the same file"),
            (["--replay", bad, "--gif", gif], 65, "bad.rec:5: unknown input 'joy'"),
            (["--replay", good, "--gif", gif, "--gif-step", "0"], 64, "from 1 to 10000"),
            # "--" ends the options, and what is echoed cannot drive the terminal.
            (["--", "a.fig", "--help"], 64, "unexpected argument '--help'"),
            (["--replay", os.path.join(folder, "\x1b]0;owned\x07.rec")], 66,
             "\\x1b]0;owned\\x07.rec: No such file"),
        ]
        for args, want, says in cases:
            rc, out, err = run(program, *args)
            check(rc == want, f"{args}: exit code {rc}, not {want} ({err!r})")
            check(says in err and err.startswith("figedit: "), f"{args}: said {err!r}")
            check(not out, f"{args}: wrote {out!r} on standard output")
            check(not os.path.exists(png), f"{args}: a picture was written")
            check(not os.path.exists(gif), f"{args}: a GIF was written")
            check("\x1b" not in err and "\x07" not in err, f"{args}: control bytes in {err!r}")
            with open(good, "rb") as f:
                check(f.read() == good_text, f"{args}: the recording was changed")

        # A drawing made by another figedit is opened with the same warning as its replay.
        old_drawing = os.path.join(folder, "old.fig")
        with open(old_drawing, "w") as f:
            f.write("figedit recording 1\n# recorded by figedit 0.9\nseed 1\n2 key 108\nend 3\n")
        rc, out, err = run(program, old_drawing)
        check(err.startswith(f"figedit: warning: {old_drawing} was recorded by figedit '0.9' "
                             "and is replayed by figedit "), f"an older drawing: {rc} {err!r}")
        os.remove(old_drawing)

        # And a good one: no output but the picture, which shows the rectangle.
        rc, out, err = run(program, "--replay", good, "--png", png)
        check(rc == 0 and not out and not err, f"a good replay: {rc} {out!r} {err!r}")
        picture = read_png(png)
        check((picture.width, picture.height) == (SCREEN_W, SCREEN_H)
              and len(picture.points(GREEN)) > 21 * 21, "the replay's picture has no rectangle")
        # And its story, beside the picture; a drawing's as well.
        rc, out, err = run(program, "--replay", good, "--png", png, "--gif", gif)
        with open(gif, "rb") as f:
            story = f.read()
        check(rc == 0 and not out and not err and story.startswith(b"GIF89a")
              and story[6:10] == bytes([640 % 256, 640 // 256, 480 % 256, 480 // 256])
              and b"NETSCAPE2.0" in story and story.endswith(b";"),
              f"a good replay's GIF: {rc} {out!r} {err!r} {story[:16]!r}")
        os.remove(gif)

        # Memory that runs out while a piped recording is read is said, with 71 (a build
        # with AddressSanitizer cannot start under such a limit at all).
        os.remove(png)
        result = subprocess.run(
            ["bash", "-c", 'ulimit -v 90000 && head -c 60000000 /dev/zero | "$0" --replay '
             '/dev/stdin --png "$1"', program, png], env=headless_env(),
            stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        said = result.stderr.decode()
        if not sanitized(program):
            check(result.returncode == 71 and said == "figedit: out of memory\n",
                  f"memory ran out: {result.returncode} {said!r}")
        check(not os.path.exists(png), "a picture was written though memory ran out")

        # So is a drawing whose history does not fit (a million inputs, with the editor's
        # states kept along them), and the drawing is left as it is.
        big = os.path.join(folder, "big.fig")
        with open(big, "w") as f:
            f.write("figedit recording 1\nseed 1\n")
            f.writelines(f"{i} mouse 0 {100 + i % 300} {100 + i % 200}\n"
                         for i in range(1, 1000001))
            f.write("end 1000001\n")
        with open(big, "rb") as f:
            big_text = f.read()
        result = subprocess.run(["bash", "-c", 'ulimit -v 60000 && exec "$0" "$1"', program, big],
                                env=headless_env(), stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=60)
        said = result.stderr.decode()
        if not sanitized(program):
            check(result.returncode == 71 and said == "figedit: out of memory\n",
                  f"a drawing that does not fit: {result.returncode} {said!r}")
        with open(big, "rb") as f:
            check(f.read() == big_text, "a drawing that did not fit was changed")
        check(not [n for n in os.listdir(folder) if n.startswith(".")],
              f"a drawing that did not fit left {os.listdir(folder)}")
        os.remove(big)

        # A file size limit fails the picture's write as a full disk does: said, with 73, the
        # older picture kept and nothing left beside it; it does not end figedit by a signal.
        kept = os.path.join(folder, "kept")
        os.mkdir(kept)
        older = os.path.join(kept, "out.png")
        with open(older, "wb") as f:
            f.write(b"an older picture")
        result = subprocess.run(["bash", "-c", 'ulimit -f 0 && exec "$0" --replay "$1" --png "$2"',
                                 program, good, older], env=headless_env(),
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        said = result.stderr.decode()
        check(result.returncode == 73 and said == f"figedit: cannot write {older}: File too large\n",
              f"a file size limit: {result.returncode} {said!r}")
        with open(older, "rb") as f:
            check(f.read() == b"an older picture", "a file size limit cut the older picture")
        check(os.listdir(kept) == ["out.png"], f"a file size limit left {os.listdir(kept)}")

        # A recording cut short (no end line, its last line cut in half) replays what it
        # holds, says so and where, and ends with 0.
        cut_short = os.path.join(folder, "short.rec")
        with open(cut_short, "w") as f:
            f.write("figedit recording 1\nseed 1\n0 mouse 0 320 240\n1 key 114\n2 key 10")
        rc, out, err = run(program, "--replay", cut_short, "--png", png)
        check(rc == 0 and not out, f"a cut recording: {rc} {out!r} {err!r}")
        check("short.rec: the recording was cut short after line 4" in err
              and "without line 5, which was cut in half" in err, f"a cut recording said {err!r}")
        check(len(read_png(png).points(GREEN)) > 21 * 21, "the cut replay's picture has no rectangle")


# Run as root, a program is given a scratch /dev of its own, in a mount namespace of its own,
# so that the machine's /dev is never touched: the usual links and the few devices a run
# reads. Standard output goes to $FIGEDIT_OUT, then the arguments run.
SCRATCH_DEV = r"""
set -e
scratch=$(mktemp -d "$FIGEDIT_OUT.dev.XXXXXX")  # beside the output, in the test's folder
mount -t tmpfs tmpfs "$scratch"
for name in null zero full urandom random; do
  touch "$scratch/$name"
  mount --bind "/dev/$name" "$scratch/$name"
done
ln -s /proc/self/fd "$scratch/fd"
for n in 0:stdin 1:stdout 2:stderr; do ln -s "/proc/self/fd/${n%%:*}" "$scratch/${n#*:}"; done
mount --bind "$scratch" /dev
set +e
exec >"$FIGEDIT_OUT"
"""
DEV_AS_SET_UP = ["fd", "full", "null", "random", "stderr", "stdin", "stdout", "urandom", "zero"]


def own_dev_wrapper(folder):
    """A command that runs its arguments with standard output into $FIGEDIT_OUT: as root with
    a scratch /dev (SCRATCH_DEV), as anyone else on the machine's /dev, which they cannot
    change. The arguments' program keeps the command's process. None when root has no mount
    namespace of its own here."""
    wrapper = os.path.join(folder, "own-dev")
    if os.geteuid() != 0:
        text = '#!/bin/sh\nexec "$@" >"$FIGEDIT_OUT"\n'
    else:
        probe = subprocess.run(["unshare", "-m", "--propagation", "private", "true"],
                               capture_output=True)
        if probe.returncode != 0:
            return None
        script = os.path.join(folder, "own-dev.sh")
        with open(script, "w") as f:
            f.write(SCRATCH_DEV + 'exec "$@"\n')
        text = f'#!/bin/sh\nexec unshare -m --propagation private bash "{script}" "$@"\n'
    with open(wrapper, "w") as f:
        f.write(text)
    os.chmod(wrapper, 0o755)
    return wrapper


def test_outputs_in_place(program):
    """/dev/stdout with standard output redirected to a file: --png, --svg and --record write
    into that file, and /dev/stdout stays the link it was (as root too, where replacing it
    would send every later write to /dev/stdout on the machine into that file)."""
    with tempfile.TemporaryDirectory() as folder:
        wrapper = own_dev_wrapper(folder)
        if wrapper is None:
            print("note: no mount namespace here; root cannot try /dev/stdout safely")
            return "skip"
        own = os.geteuid() == 0
        good = os.path.join(folder, "good.rec")
        with open(good, "w") as f:
            f.write("figedit recording 1\nseed 1\n0 mouse 0 320 240\n1 key 114\nend 2\n")
        out = os.path.join(folder, "out")
        # /dev as the run leaves it, on standard error: its names, and where its stdout leads.
        look = ("bash", "-c", '"$@"; status=$?; ls -A /dev >&2; readlink /dev/stdout >&2; '
                'exit $status', "look")
        for option, starts in (("--png", b"\x89PNG\r\n"), ("--svg", b"<?xml")):
            result = subprocess.run([wrapper, *look, program, "--replay", good, option,
                                     "/dev/stdout"],
                                    env=dict(headless_env(), FIGEDIT_OUT=out),
                                    stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            said = result.stderr.decode().split()
            check(result.returncode == 0, f"{option} /dev/stdout: exit code {result.returncode}: "
                                          f"{result.stderr.decode()[:200]!r}")
            with open(out, "rb") as f:
                written = f.read()
            check(written.startswith(starts), f"{option} /dev/stdout wrote {written[:40]!r}")
            check(said[-1:] == ["/proc/self/fd/1"], f"{option} /dev/stdout: {said[-3:]}")
            if own:
                check(said[:-1] == DEV_AS_SET_UP, f"{option} /dev/stdout left /dev as {said}")

        # The recording grows in the file as the run goes, under its link.
        with XServer() as x:
            app = Figedit(wrapper, x, env=dict(x.env, FIGEDIT_OUT=out),
                          args=[program, "--record", "/dev/stdout"])
            try:
                dev = f"/proc/{app.process.pid}/root/dev"
                check(os.path.islink(dev + "/stdout")
                      and os.readlink(dev + "/stdout") == "/proc/self/fd/1",
                      "--record /dev/stdout replaced /dev/stdout")
                if own:
                    names = sorted(os.listdir(dev))
                    check(names == DEV_AS_SET_UP, f"--record /dev/stdout left /dev as {names}")
                app.keys("l")
                app.keys("Escape")
                check(app.wait_exit() == 0, f"Esc: {app.error_text()!r}")
            finally:
                app.kill()
        with open(out) as f:
            lines = f.read().splitlines()
        check(lines and lines[0] == "figedit recording 1" and lines[-1].startswith("end "),
              f"--record /dev/stdout wrote {lines[:2]} ... {lines[-1:]}")


TESTS = {
    "round_trip_keyboard": test_round_trip_keyboard,
    "round_trip_editing": test_round_trip_editing,
    "round_trip_scaled": test_round_trip_scaled,
    "window_replay": test_window_replay,
    "record_endings": test_record_endings,
    "record_failure": test_record_failure,
    "record_keeps_old": test_record_keeps_old,
    "screenshot": test_screenshot,
    "full_screen": test_full_screen,
    "full_screen_editing": test_full_screen_editing,
    "full_screen_pointer": test_full_screen_pointer,
    "full_screen_without_window_manager": test_full_screen_without_window_manager,
    "full_screen_refused": test_full_screen_refused,
    "command_line": test_command_line,
    "outputs_in_place": test_outputs_in_place,
}

if __name__ == "__main__":
    sys.exit(main(TESTS))
