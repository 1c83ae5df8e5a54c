#!/usr/bin/env python3
"""Where two WAV files of the same shape differ most: the largest absolute
sample difference, in dBFS, the frame, channel and time it is at, the sample
there in the first file, and the share of samples that differ at all.
    wavwhere.py A.wav B.wav
prints "MAXDIFF DBFS FRAME CHANNEL SECONDS VALUE DIFFERING"; exit 2 if the
shapes differ."""
import math, os, sys

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "windows"))
from wavdiff import read  # noqa: E402

(shape_a, a), (shape_b, b) = read(sys.argv[1]), read(sys.argv[2])
if shape_a != shape_b or len(a) != len(b):
    print(f"shape differs: {shape_a} {len(a)} vs {shape_b} {len(b)}")
    sys.exit(2)
channels, rate = shape_a
worst, at, differing = 0.0, 0, 0
for i, (x, y) in enumerate(zip(a, b)):
    d = abs(x - y)
    if d > 0:
        differing += 1
        if d > worst:
            worst, at = d, i
db = 20 * math.log10(worst) if worst > 0 else float("-inf")
frame = at // channels
print(f"{worst:.3e} {db:.1f} {frame} {at % channels} {frame / rate:.4f} {a[at] if a else 0:.6f} "
      f"{differing / max(len(a), 1):.4f}")
