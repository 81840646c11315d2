#!/usr/bin/env python3
"""Draws the engine's heart picture, embedded/HEART_BMP.

The glyph rasteriser draws it in place of the character ◆ when the
configuration record asks for it, reading the blue byte of its top-left
65 x 65 pixels as the glyph's intensity: so a white heart on black, smoothed
by 4 x 4 supersampling, as a 66 x 66 Windows bitmap at 24 bits per pixel.

Run from the repository root: python3 scripts/make_heart_bmp.py
"""
import struct

SIZE = 66
SUB = 4


def inside(x, y):
    # The heart curve (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, y pointing up.
    q = x * x + y * y - 1.0
    return q * q * q - x * x * y * y * y <= 0.0


def intensity(px, py):
    hits = 0
    for sy in range(SUB):
        for sx in range(SUB):
            # Map the 66-pixel square onto [-1.3, 1.3] x [-1.2, 1.4].
            x = ((px + (sx + 0.5) / SUB) / SIZE) * 2.6 - 1.3
            y = 1.4 - ((py + (sy + 0.5) / SUB) / SIZE) * 2.6
            hits += inside(x, y)
    return round(255 * hits / (SUB * SUB))


def main():
    row_bytes = (SIZE * 3 + 3) // 4 * 4
    pixels = bytearray()
    for py in reversed(range(SIZE)):  # bitmap rows run bottom-up
        row = bytearray()
        for px in range(SIZE):
            v = intensity(px, py)
            row += bytes((v, v, v))
        row += bytes(row_bytes - len(row))
        pixels += row
    header_size = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(pixels), 0, 0, header_size)
    info_header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open("embedded/HEART_BMP", "wb") as f:
        f.write(file_header + info_header + pixels)


if __name__ == "__main__":
    main()
