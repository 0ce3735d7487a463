#!/usr/bin/env python3
"""Writes res/ravelin.tif, the command's 32 x 32 icon: an uncompressed baseline RGB TIFF
(little-endian, one strip, 8 bits a channel). Run it again after changing the drawing."""
import os
import struct

SIZE = 32


def pixel(x, y):
    # A white square with a dark blue frame and an orange diagonal stroke.
    if x < 2 or y < 2 or x >= SIZE - 2 or y >= SIZE - 2:
        return (0x1F, 0x3A, 0x68)
    if abs(x - y) <= 2:
        return (0xF0, 0x8A, 0x24)
    return (0xFF, 0xFF, 0xFF)


def tiff_bytes():
    pixels = bytes(c for y in range(SIZE) for x in range(SIZE) for c in pixel(x, y))
    entries = [  # tag, type (3 SHORT, 4 LONG), count, value
        (256, 3, 1, SIZE),  # width
        (257, 3, 1, SIZE),  # height
        (258, 3, 3, None),  # bits per sample, stored out of line
        (259, 3, 1, 1),  # no compression
        (262, 3, 1, 2),  # RGB
        (273, 4, 1, None),  # strip offset
        (277, 3, 1, 3),  # samples per pixel
        (278, 3, 1, SIZE),  # rows per strip
        (279, 4, 1, len(pixels)),  # strip byte count
        (282, 5, 1, None),  # x resolution, stored out of line
        (283, 5, 1, None),  # y resolution, stored out of line
        (284, 3, 1, 1),  # planar configuration: chunky
        (296, 3, 1, 2),  # resolution unit: inch
    ]
    ifd_offset = 8
    ifd_size = 2 + 12 * len(entries) + 4
    bits_offset = ifd_offset + ifd_size
    resolution_offset = bits_offset + 6
    pixels_offset = resolution_offset + 8
    out = bytearray(b"II" + struct.pack("<HI", 42, ifd_offset))
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = bits_offset
        elif tag == 273:
            value = pixels_offset
        elif tag in (282, 283):
            value = resolution_offset
        if kind == 3 and count == 1:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0)
    out += struct.pack("<HHH", 8, 8, 8)
    out += struct.pack("<II", 72, 1)  # 72 dots per inch, shared by both resolutions
    out += pixels
    return bytes(out)


if __name__ == "__main__":
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "res", "ravelin.tif")
    with open(target, "wb") as f:
        f.write(tiff_bytes())
