#!/usr/bin/env python3
"""same_picture.py PICTURE.ppm KEPT.png: exit 0 when the binary PPM (as the page's code under
node writes it) shows exactly the kept PNG's pixels, else 1 naming the first difference."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Picture, first_difference, read_png  # noqa: E402


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = data.split(maxsplit=4)
    if len(fields) < 5 or fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(f"{path} is not a binary PPM of 8-bit channels")
    width, height, pixels = int(fields[1]), int(fields[2]), fields[4]
    if len(pixels) != width * height * 3:
        raise ValueError(f"{path}: {len(pixels)} bytes of pixels for {width} x {height}")
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    return Picture(width, height, rows)


def main():
    if len(sys.argv) != 3:
        print(f"usage: {sys.argv[0]} PICTURE.ppm KEPT.png")
        return 2
    difference = first_difference(read_ppm(sys.argv[1]), read_png(sys.argv[2]))
    if difference:
        print(f"{sys.argv[1]} and {sys.argv[2]}: {difference}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
