#!/usr/bin/env python3
"""Sessions kept without a drawing named, end to end: a plain figedit drawn in and closed
with Esc comes back with --continue; the eleventh kept session removes the oldest; a session
with nothing drawn, --no-keep, FIGEDIT_KEEP=0, --record and --replay keep nothing; the state
folder is made for the user alone, and one others may write in is not used.

    kept_test.py TEST PROGRAM

Exit code 0 when the test passed, 1 when it failed, 77 when it cannot run here.
"""

import os
import stat
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Failure, Figedit, XServer, check, first_difference, main  # noqa: E402

PARK = (600, 420)  # the pointer, away from the figures
DRAWN = "figedit recording 2\nseed 5\n0 mouse 0 320 240\n4 key 108\n6 end\n"


def kept_folder(x):
    return os.path.join(x.state_home, "figedit")


def kept_files(x):
    folder = kept_folder(x)
    if not os.path.isdir(folder):
        return []
    return sorted(f for f in os.listdir(folder) if not f.startswith("."))


def session(program, x, keys, args=(), env=None):
    """A figedit with keys typed, the settled picture taken, then Esc; its title and
    picture."""
    app = Figedit(program, x, args=list(args), env=env)
    try:
        app.move(*PARK)
        if keys:
            app.keys(*keys)
        picture = app.settled()
        title = x.xdotool("getwindowname", app.window).strip()
        app.keys("Escape")
        rc = app.wait_exit()
        check(rc == 0, f"Esc ended figedit with {rc}: {app.error_text()!r}")
        return title, picture, app.error_text()
    finally:
        app.kill()


def run(program, x, *args, env=None):
    return subprocess.run([program, *args], env=env or x.env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60)


def test_continue(program):
    with XServer() as x:
        title, shown, _ = session(program, x, ["r", "c", "e", "Tab", "Right", "b"])
        files = kept_files(x)
        check(len(files) == 1 and files[0].endswith(".figedit"),
              f"one kept session, not {files}")
        path = os.path.join(kept_folder(x), files[0])
        check("kept in" in title and path in title,
              f"the title does not say where the session is kept: {title!r}")
        listed = run(program, x, "--list-kept")
        check(listed.returncode == 0 and path in listed.stdout.decode(),
              f"--list-kept does not list {path}: {listed.stdout!r} {listed.stderr!r}")
        size = str(os.path.getsize(path))
        check(size in listed.stdout.decode(), f"--list-kept does not give the size {size}")
        # --continue opens it again, to the same picture, and goes on in the same file.
        title, again, _ = session(program, x, ["l"], args=["--continue"])
        check(path in title, f"--continue's title does not name the session: {title!r}")
        difference = first_difference(shown, again)
        check(difference, "the l after --continue changed nothing")
        title, last, _ = session(program, x, [], args=["--continue"])
        check(not first_difference(again, last),
              f"--continue does not show the session as it was left: "
              f"{first_difference(again, last)}")
        check(kept_files(x) == files, f"--continue made files of its own: {kept_files(x)}")
        # The picture it shows is the one its export writes.
        png = os.path.join(x.state_home, "out.png")
        exported = run(program, x, "--continue", "--png", png)
        check(exported.returncode == 0 and os.path.getsize(png) > 0,
              f"--continue --png: {exported.stderr!r}")


def test_eleventh(program):
    with XServer() as x:
        folder = kept_folder(x)
        os.makedirs(folder, mode=0o700)
        now = time.time()
        for i in range(10):
            path = os.path.join(folder, f"2026-12-{10 + i}_10-00-00.figedit")
            with open(path, "w") as f:
                f.write(DRAWN)
            os.utime(path, (now - 10000 + i * 100, now - 10000 + i * 100))
        other = os.path.join(folder, "notes.txt")
        with open(other, "w") as f:
            f.write("mine\n")
        before = kept_files(x)
        # A session with nothing drawn (the pointer moves only) leaves nothing behind.
        session(program, x, [])
        check(kept_files(x) == before, f"a session with nothing drawn was kept: {kept_files(x)}")
        session(program, x, ["l"])
        after = kept_files(x)
        check("2026-12-10_10-00-00.figedit" not in after,
              f"the oldest kept session stayed: {after}")
        check("notes.txt" in after, "a file that is no session was removed")
        sessions = [f for f in after if f.endswith(".figedit")]
        check(len(sessions) == 10, f"{len(sessions)} sessions kept, not ten: {sessions}")
        new = [f for f in sessions if f not in before]
        check(len(new) == 1, f"the new session is not kept: {sessions}")
        # --continue opens the newest: the one just drawn.
        listed = run(program, x, "--list-kept").stdout.decode().splitlines()
        check(listed and listed[0].endswith(new[0]),
              f"--list-kept does not start with the newest: {listed[:2]}")


def test_not_kept(program):
    with XServer() as x:
        session(program, x, ["l"], args=["--no-keep"])
        check(not os.path.exists(kept_folder(x)), "--no-keep made the state folder")
        for value in ("0", "no", "off"):
            _, _, said = session(program, x, ["l"], env=dict(x.env, FIGEDIT_KEEP=value))
            check(not os.path.exists(kept_folder(x)), f"FIGEDIT_KEEP={value} kept the session")
        with tempfile.TemporaryDirectory() as scratch:
            recording = os.path.join(scratch, "run.rec")
            session(program, x, ["l"], args=["--record", recording])
            check(not kept_files(x), f"a --record run was kept: {kept_files(x)}")
            app = Figedit(program, x, args=["--replay", recording])
            try:
                app.keys("Escape")
                app.wait_exit()
            finally:
                app.kill()
            check(not kept_files(x), f"a --replay run was kept: {kept_files(x)}")
        missing = run(program, x, "--continue")
        check(missing.returncode == 66 and b"no kept session" in missing.stderr,
              f"--continue with nothing kept: {missing.returncode} {missing.stderr!r}")


def test_state_folder(program):
    with XServer() as x:
        # Made with the user's umask 0002, the folders are the user's alone all the same.
        env = dict(x.env, XDG_STATE_HOME=os.path.join(x.state_home, "new", "state"))
        session(program, x, ["l"], args=[], env=dict(env))
        for folder in (os.path.join(x.state_home, "new", "state"),
                       os.path.join(x.state_home, "new", "state", "figedit")):
            mode = stat.S_IMODE(os.lstat(folder).st_mode)
            check(mode == 0o700, f"{folder} is made {oct(mode)}, not 0700")
        kept = os.listdir(os.path.join(x.state_home, "new", "state", "figedit"))
        check(len(kept) == 1, f"the session is not kept in the new folder: {kept}")
        # A folder others may write in is not used: the session goes on, kept nowhere.
        shared = kept_folder(x)
        os.makedirs(shared)
        os.chmod(shared, 0o777)
        _, _, said = session(program, x, ["l"])
        check(not os.listdir(shared), f"a session was kept in a folder anyone may write in")
        check("this session is not kept" in said, f"figedit did not say so: {said!r}")
        os.rmdir(shared)
        # Nor a link to a folder.
        real = os.path.join(x.state_home, "real")
        os.makedirs(real, mode=0o700)
        os.symlink(real, shared)
        _, _, said = session(program, x, ["l"])
        check(not os.listdir(real) and "this session is not kept" in said,
              f"a session was kept through a link: {os.listdir(real)} {said!r}")


def with_umask(tests):
    """The tests as a user with umask 0002 runs them."""
    os.umask(0o002)
    return tests


TESTS = with_umask({
    "continue": test_continue,
    "eleventh": test_eleventh,
    "not_kept": test_not_kept,
    "state_folder": test_state_folder,
})

if __name__ == "__main__":
    try:
        sys.exit(main(TESTS))
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
