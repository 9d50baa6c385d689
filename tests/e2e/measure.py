#!/usr/bin/env python3
"""Measures figedit in a real window on a virtual X server: the time from starting the
program to its first frame on the screen, the CPU it uses over ten idle seconds, and the CPU
per frame while the pointer moves (every movement redraws and presents a frame).

    measure.py PROGRAM

Not a test: it prints figures for people to read.
"""

import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import GREEN, Figedit, XServer  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def main():
    program = os.path.abspath(sys.argv[1])
    with XServer() as x:
        starts = []
        for _ in range(5):
            began = time.monotonic()
            app = Figedit(program, x)  # returns once the colour square is on the screen
            starts.append(time.monotonic() - began)
            app.keys("Escape")
            app.wait_exit()
        starts.sort()
        print(f"start to first frame: median {starts[2] * 1000:.0f} ms "
              f"(best {starts[0] * 1000:.0f}, worst {starts[-1] * 1000:.0f}; "
              "includes the 50 ms polling of the screenshots)")

        app = Figedit(program, x)
        try:
            app.keys("l", "r", "c", "e")
            time.sleep(1)
            before = cpu_seconds(app.process.pid)
            time.sleep(10)
            idle = cpu_seconds(app.process.pid) - before
            print(f"idle for 10 s: {idle:.2f} s of CPU ({idle * 10:.1f} %)")

            moves = 300
            before = cpu_seconds(app.process.pid)
            began = time.monotonic()
            for i in range(moves):
                x.xdotool("mousemove", "--window", app.window, 100 + i, 100 + i % 50)
            elapsed = time.monotonic() - began
            time.sleep(0.5)
            busy = cpu_seconds(app.process.pid) - before
            print(f"{moves} pointer movements in {elapsed:.1f} s: {busy:.2f} s of CPU, "
                  f"{busy / moves * 1000:.2f} ms a movement (poll, redraw and present)")
            app.keys("Escape")
            app.wait_exit()
        finally:
            app.kill()


if __name__ == "__main__":
    main()
