#!/usr/bin/env python3
"""Starts figedit as a desktop does, from the desktop entry installed under a prefix, in a
window on a virtual X server, and checks that desktops can tie the window to the entry.

    check-launch.py PREFIX

Prints one line per check and "count: N checks"; exit code 1 when a check failed.
"""

import os
import shlex
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from xsession import Failure, Figedit, XServer, check  # noqa: E402


def desktop_entry(path):
    """The keys of the [Desktop Entry] group."""
    keys, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                keys[key] = value
    return keys


def main():
    prefix = os.path.abspath(sys.argv[1])
    entry_path = os.path.join(prefix, "share", "applications", "figedit.desktop")
    entry = desktop_entry(entry_path)
    command = shlex.split(entry["Exec"])
    checks = failed = 0

    def report(what, run):
        nonlocal checks, failed
        checks += 1
        try:
            run()
            print(f"ok      {what}")
        except Failure as e:
            failed += 1
            print(f"FAILED  {what}\n        {e}")

    with XServer() as x:
        # A desktop looks the command up on its PATH, where the prefix's programs come first.
        env = dict(x.env, PATH=os.path.join(prefix, "bin") + os.pathsep + x.env.get("PATH", ""))
        program = shutil.which(command[0], path=env["PATH"])
        app = None

        def start():
            nonlocal app
            check(program == os.path.join(prefix, "bin", "figedit"),
                  f"Exec={entry['Exec']} finds {program}, not the installed program")
            app = Figedit(program, x, env=env)  # waits for the window and its first frame

        report("the desktop entry's Exec opens the installed program's window", start)
        if app is None:
            print(f"count: {checks} checks")
            return 1
        try:
            def window_class():
                out = subprocess.run(["xprop", "-id", app.window, "WM_CLASS"], env=x.env,
                                     capture_output=True, text=True, timeout=10).stdout
                name = os.path.splitext(os.path.basename(entry_path))[0]
                check(f'"{name}"' in out, f"WM_CLASS is {out.strip()!r}, not {name!r}")

            report("the window's class names the desktop entry", window_class)

            def quit_with_esc():
                app.keys("Escape")
                code = app.wait_exit()
                check(code == 0, f"Esc ended it with {code}")

            report("Esc ends it with 0", quit_with_esc)
        finally:
            app.kill()
    print(f"count: {checks} checks")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
