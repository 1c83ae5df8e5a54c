#!/usr/bin/env python3
"""Largest absolute sample difference between two WAV files of the same shape
(16/24-bit PCM or 32-bit float), as a number and in dBFS. Standard library only.
    wavdiff.py A.wav B.wav   prints "MAXDIFF DBFS"; exit 2 if the shapes differ
Other scripts import read() from it."""
import array, math, struct, sys


def read(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, channels, rate = struct.unpack("<HHI", body[:8])
            bits = struct.unpack("<H", body[14:16])[0]
            if tag == 0xFFFE:  # WAVE_FORMAT_EXTENSIBLE: the sub-format's tag
                tag = struct.unpack("<H", body[24:26])[0]
            fmt = (tag, channels, rate, bits)
        elif cid == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    tag, channels, rate, bits = fmt
    if tag == 3 and bits == 32:
        values = array.array("f", samples)
    elif tag == 1 and bits == 16:
        values = [v / 32768.0 for v in array.array("h", samples)]
    elif tag == 1 and bits == 24:
        values = [int.from_bytes(samples[i:i + 3], "little", signed=True) / 8388608.0
                  for i in range(0, len(samples) - 2, 3)]
    else:
        sys.exit(f"{path}: unsupported format {fmt}")
    return (channels, rate), values


if __name__ == "__main__":
    (shape_a, a), (shape_b, b) = read(sys.argv[1]), read(sys.argv[2])
    if shape_a != shape_b or len(a) != len(b):
        print(f"shape differs: {shape_a} {len(a)} vs {shape_b} {len(b)}")
        sys.exit(2)
    diff = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
    print(f"{diff:.3e} {20 * math.log10(diff) if diff > 0 else float('-inf'):.1f}")
