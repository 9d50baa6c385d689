#!/usr/bin/env python3
"""Writes the surface fuzzer's seed corpus, fuzz/corpus/surface/, in the input layout that
fuzz/surface_fuzzer.cpp describes. Files named regression-* replay cases that once went
wrong or sit at the surface's limits; keep them when the corpus is minimised.

    fuzz/surface_seeds.py
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "surface")

LINE, RECTANGLE, BAR, CIRCLE, ELLIPSE, TEXT, ELLIPSE_ON_EDGE, CLEAR = range(8)


def any32(v):
    return bytes([0]) + struct.pack("<i", v)


def near(v):
    return bytes([2]) + struct.pack("<H", v + 320)


def call(kind, coords, port=None, clip=True, colour=15, pattern=1, start=0, end=0, tail=b""):
    out = bytes([kind])
    if port is None:
        out += bytes([1])
    else:
        out += bytes([2]) + struct.pack("<hhhh", *port) + bytes([1 if clip else 0])
    out += struct.pack("<HH", colour, pattern)
    out += b"".join(any32(c) if not -320 <= c <= 959 else near(c) for c in coords)
    out += struct.pack("<HH", start, end)
    return out + tail


SEEDS = {
    "lines": call(LINE, [0, 0, 639, 479]) + call(LINE, [-65536, 100, 65534, 300], colour=4),
    "rectangle-in-port": call(RECTANGLE, [-10, -10, 50, 30], port=(100, 100, 140, 120)),
    "bar-unclipped-port": call(BAR, [-5, -5, 700, 20], port=(600, 400, 639, 479), clip=False,
                               colour=0x1234),
    "circle-and-arc": call(CIRCLE, [320, 240, 200, 0]) +
                      call(ELLIPSE, [320, 240, 300, 100], start=30, end=300, colour=2),
    "text": call(TEXT, [-3, 476, 0, 0], tail=bytes([12]) + b"ModifType - "),
    "edge-tips": call(ELLIPSE_ON_EDGE, [0, 240, 600, 1], start=0, end=180, tail=bytes([2])) +
                 call(ELLIPSE_ON_EDGE, [320, 0, 90, 40], port=(50, 60, 300, 200),
                      start=65446, end=90, tail=bytes([0x2B])),
    "clear": call(CIRCLE, [10, 10, 30, 0]) + bytes([CLEAR]) + call(CIRCLE, [600, 400, 50, 0]),
    # A 32767 x 1 ellipse whose visible part is a 600-pixel stripe near its right tip.
    "regression-flat-ellipse-stripe": call(ELLIPSE, [599 - 32767, 240, 32767, 1], end=360),
    # A 600 x 1 upper half arc cut by the screen's left edge.
    "regression-flat-arc-left-edge": call(ELLIPSE, [-466, 240, 600, 1], start=0, end=180),
    # Radii whose set-up once walked the flat part column by column.
    "regression-huge-flat-ellipse": call(ELLIPSE, [320, 240, 2147483007, 1], end=360),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
