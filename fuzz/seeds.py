#!/usr/bin/env python3
"""Writes the editor fuzzer's seed corpus, fuzz/corpus/editor/, in the input layout that
fuzz/editor_fuzzer.cpp describes. Files named regression-* replay cases that once went
wrong or sit at the editor's limits; keep them when the corpus is minimised.

    fuzz/seeds.py
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "editor")

# kTable's order.
KEYS = ["l", "r", "c", "e", "Tab", "Space", "b", "Home", "Up", "PgUp", "Left", "Right", "End",
        "Down", "PgDn", "Del", "Ins", "F1", "L", "Enter", "Esc"]
LEFT, RIGHT = 1, 2


def key(*names):
    return bytes(KEYS.index(n) for n in names)


def raw_key(code, scan=None):
    return bytes([0x40, code] + ([scan] if code == 0 else []))


def screen(x, y, buttons=0):
    """The pointer at about (x, y) on the screen, a pass."""
    return bytes([0x80 | buttons, x * 256 // 640, y * 256 // 480])


def move(dx, dy, buttons=0):
    return bytes([0x60 | buttons, dx & 0xFF, dy & 0xFF])


def any_state(buttons, x, y):
    return bytes([0xC0]) + struct.pack("<HHH", buttons & 0xFFFF, x & 0xFFFF, y & 0xFFFF)


def start(kind=4, seed=0x1234):
    return struct.pack("<H", seed) + bytes([kind])


def click(x, y, buttons=LEFT):
    return screen(x, y) + screen(x, y, buttons) + screen(x, y)


SEEDS = {
    # Every key of the table, then each start-up failure.
    "keys": start() + key(*[k for k in KEYS if k != "Esc"]) + key("Esc"),
    "no-mouse": start(0) + key("l"),
    "probe-unanswered": start(1) + key("l"),
    "reset-fails": start(2) + key("l", "Tab"),
    "no-display": start(3) + key("l"),
    "reset-zero-buttons": start(4) + key("c") + click(20, 20),
    # Figures picked, dragged, recoloured with the square, and the right button's cycle.
    "mouse": start() + key("c", "r", "e") + click(600, 100) + click(340, 240)
    + bytes([0x80 | LEFT, 100, 100]) + move(20, 10, LEFT) + move(-30, 5, LEFT) + screen(300, 300)
    + click(300, 300, RIGHT) + click(20, 20) + move(3, 0, LEFT) + move(-6, 0, LEFT),
    # Several keys queued, read together with mouse states in the same passes.
    "queued": start() + raw_key(ord("l")) + raw_key(0, 83) + raw_key(ord("r")) + screen(20, 20, LEFT)
    + raw_key(9) + screen(320, 240, LEFT | RIGHT) + screen(320, 240),
    # Tab with Del in between: the selection and the current entry after deletions.
    "regression-tab-del": start() + key("l", "r", "c", "e", "Tab", "Del", "Tab", "Tab", "Del",
                                        "Tab", "Del", "Del", "Tab", "Del", "Tab"),
    # A 600 x 1 arc moved left off the screen, a key at a time: the clipped arc at the edge.
    "regression-arc-left-edge": start() + key("e", "Space") + key(*["Right"] * 115)
    + key(*["Up"] * 4) + key("Space", "Space", "Space") + key(*["Left"] * 80),
    # The colour square stepping colours past 15 and below 0 (65535 and on), and the
    # drawing colour's cycle 15 -> 1.
    "regression-colour-wrap": start() + click(20, 20) * 16 + key("l") + click(20, 20)
    + move(1, 0, LEFT) * 20 + move(-1, 0, LEFT) * 40 + screen(600, 100),
    # States no real driver reports: every button bit, positions at the 16-bit limits, and
    # drags whose movement wraps around.
    "regression-far-pointer": start() + key("r", "c")
    + any_state(0xFFFF, 0x7FFF, 0x8000) + any_state(0, 0x8000, 0x7FFF)
    + any_state(LEFT, 320, 240) + any_state(LEFT, 0x7FFF, 0x7FFF) + any_state(LEFT, 0x8000, 0x8000)
    + any_state(0, 0xFFFF, 0xFFFF) + key("Tab", "Space") + any_state(LEFT, 20, 20)
    + any_state(LEFT, 0x8000, 0x1234),
    # Size mode driven to wrap W and H around 16 bits, for every kind.
    "regression-size-wrap": start() + b"".join(
        key(k, "Space") + any_state(LEFT, 320, 240) + any_state(LEFT, 0x7FFF, 0x7FFF)
        + any_state(LEFT, 0x8000, 0x8000) + any_state(LEFT, 0x7FFF, 0x0000)
        for k in ("l", "r", "c", "e")) + key(*["Tab"] * 5),
    # An arc's angles turned below 0 and past 360 in Aux mode.
    "regression-arc-angles": start() + key("e", "Space", "Space") + key(*["Left"] * 3)
    + key(*["Down"] * 80) + any_state(LEFT, 320, 240) + any_state(LEFT, 0x7FFF, 0x7FFF),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
