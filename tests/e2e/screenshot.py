#!/usr/bin/env python3
"""Takes the README's screenshot from the real window: a few figures, one selected.

    screenshot.py PROGRAM OUTPUT.png
"""

import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import WHITE, Figedit, XServer  # noqa: E402


def colour_clicks(app, count):
    app.move(600, 60)
    app.x.xdotool("click", "1")
    app.move(20, 20)
    for _ in range(count):
        app.x.xdotool("click", "1")
        time.sleep(0.05)


def main():
    program, output = os.path.abspath(sys.argv[1]), sys.argv[2]
    with XServer() as x:
        app = Figedit(program, x)
        try:
            # Figures in three colours, then the last rectangle but one selected with Tab.
            # The colour square steps the drawing colour while no figure is current, so a
            # click on empty space comes first each time.
            app.keys("l", "r")
            colour_clicks(app, 12)  # 2 -> 14, yellow
            app.keys("c", "e")
            colour_clicks(app, 5)  # 14 -> 15 -> 1 -> 2 -> 3 -> 4, red
            app.keys("r", "e", "Tab")
            app.move(470, 330)
            picture = app.settled(lambda p: p.points(WHITE, (10, 450, 210, 470)))
            picture.save_png(output)
            app.keys("Escape")
            app.wait_exit()
        finally:
            app.kill()


if __name__ == "__main__":
    main()
