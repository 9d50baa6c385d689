#!/usr/bin/env python3
"""Writes the recording fuzzer's seed corpus, fuzz/corpus/recording/: the kept recordings of
tests/recordings and small ones at the format's corners (cut short, a byte-order mark,
comments, answers after start-up, passes in the billions, a first word for the command line).
Files named regression-* replay cases that once went wrong; keep them when the corpus is
minimised.

    fuzz/recording_seeds.py
"""

import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "recording")
KEPT = os.path.join(HERE, "..", "tests", "recordings")

HEAD = "figedit recording 1\n# recorded by figedit 1.0.0\nseed 7\n"
HEAD2 = HEAD.replace("recording 1", "recording 2")

SEEDS = {
    "keys-and-drag": HEAD + "0 mouse 0 320 240\n1 key 108\n2 key 114\n3 key 9\n4 key 0 77\n"
                     "5 mouse 1 330 240\n6 mouse 1 360 260\n7 mouse 0 360 260\n8 key 32\n"
                     "9 key 0 83\n10 key 98\n11 key 27\nend 11\n",
    "colour-square": HEAD + "0 mouse 0 20 20\n1 mouse 1 20 20\n2 mouse 0 20 20\n3 key 99\n"
                     "4 mouse 2 20 20\n5 mouse 0 25 25\nend 6\n",
    "cut-short": HEAD + "0 mouse 0 320 240\n3 key 101\n4 key 0 7",
    "cut-in-header": "figedit recording 1\nse",
    "byte-order-mark": "\ufeff" + HEAD + "1 key 0x0 72 # up\nend 1 # done\n",
    "keys-in-one-pass": HEAD + "3 key 108\n3 key 114\n3 key 99\n3 key 101\n3 key 9\nend 9\n",
    "answers-after-start": HEAD + "0 reset 0xFFFF 0\n0 vector 0xC800 0x10\n2 key 108\n"
                           "3 reset 0xFFFF 3\n4 mode 0x3\n5 vector 0 0\n9 mouse 0 100 100\n"
                           "end 4000000000\n",
    "late-input": HEAD + "0 mouse 0 320 240\n1 key 108\n3000000000 key 9\n3000000001 key 0 72\n"
                  "end 4294967295\n",
    "no-mouse": HEAD + "0 vector 0 0\nend 0\n",
    "crlf": HEAD.replace("\n", "\r\n") + "1 key 108\r\nend 2\r\n",
    "command-line": "--replay in.rec --png out.png\n" + HEAD + "end 0\n",
    "command-line-scale": "--scale 3 --record run.rec -- --help\n",
    "command-line-drawing": "picture.fig --png out.png --svg out.svg\n" + HEAD + "end 0\n",
    "command-line-escapes": "--sc\x1bale=\x1b]0;title\x07 \u009b2J -- -\x1b[2J\n",
    # A drawing's history: undo and redo, sessions one after another, a version 1 part.
    "history": HEAD2 + "0 mouse 0 320 240\n1 key 108\n2 key 114\n3 undo\n3 mouse 0 330 250\n"
               "4 redo\n5 key 99\nend 6\n6 key 101\n7 undo\n7 undo\n3 key 9\nend 4\n",
    "history-from-version-1": HEAD + "0 mouse 0 320 240\n1 key 108\n2 key 27\nend 3\n"
                              "figedit recording 2\n2 key 114\n3 undo\n2 key 99\n",
    "history-voided-line": HEAD2 + "0 mouse 0 320 240\n1 key 10\ncut\n1 key 108\nend 2",
    "regression-end-without-line-break": HEAD2 + "3 key 108\n3 key 114\nend 98",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, text in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(text.encode("utf-8"))
    for name in sorted(os.listdir(KEPT)):
        if name.endswith(".rec"):
            shutil.copyfile(os.path.join(KEPT, name), os.path.join(OUT, "kept-" + name[:-4]))


if __name__ == "__main__":
    main()
