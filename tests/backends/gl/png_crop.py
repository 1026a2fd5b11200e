#!/usr/bin/env python3
"""Cuts a rectangle out of screenshots and puts the cuts side by side, each enlarged by a whole
factor (nearest pixel, so every drawn pixel stays a visible square), for comparing edges.

Usage: png_crop.py OUT.png X Y W H SCALE IN.png [IN.png ...]
"""
import struct
import sys
import zlib

from png_diff import decode


def write(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


def main():
    if len(sys.argv) < 8:
        sys.exit(__doc__)
    out = sys.argv[1]
    x, y, w, h, scale = (int(v) for v in sys.argv[2:7])
    gap = 4 * scale
    cuts = []
    for path in sys.argv[7:]:
        width, height, channels, rows = decode(path)
        if x + w > width or y + h > height:
            sys.exit(f"{path}: {width}x{height} does not hold the rectangle")
        cut = []
        for r in rows[y:y + h]:
            line = bytearray()
            for i in range(x, x + w):
                line += bytes(r[i * channels:i * channels + 3]) * scale
            cut.extend([line] * scale)
        cuts.append(cut)
    total = len(cuts) * w * scale + (len(cuts) - 1) * gap
    rows = []
    for k in range(h * scale):
        line = bytearray()
        for n, cut in enumerate(cuts):
            if n:
                line += b"\xff\xff\xff" * gap
            line += cut[k]
        rows.append(line)
    write(out, total, h * scale, rows)


if __name__ == "__main__":
    main()
