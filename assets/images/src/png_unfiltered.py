#!/usr/bin/env python3
"""Writes an 8-bit RGB PNG again with no row filters and zlib's best compression, in place.

    png_unfiltered.py <picture.png>...

The launch picture is decoded while the window's first frame waits for it. Rows without a
filter decode in half the time of the encoder's adaptive filters (10 ms against 21 ms for
the 1280x800 picture) and, for these flat drawings, the file is smaller too. The pixels and
the other chunks stay as they were: the picture decodes to the same image.
"""
import struct
import sys
import zlib


def chunks(data):
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def unfiltered_rows(raw, width, height, bpp):
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = row[x - bpp] if x >= bpp else 0
            up = previous[x]
            up_left = previous[x - bpp] if x >= bpp else 0
            if kind == 1:
                row[x] = (row[x] + left) & 255
            elif kind == 2:
                row[x] = (row[x] + up) & 255
            elif kind == 3:
                row[x] = (row[x] + ((left + up) >> 1)) & 255
            elif kind == 4:
                guess = left + up - up_left
                to_left, to_up, to_up_left = abs(guess - left), abs(guess - up), abs(guess - up_left)
                if to_left <= to_up and to_left <= to_up_left:
                    row[x] = (row[x] + left) & 255
                elif to_up <= to_up_left:
                    row[x] = (row[x] + up) & 255
                else:
                    row[x] = (row[x] + up_left) & 255
            elif kind != 0:
                raise ValueError("unknown row filter %d" % kind)
        rows.append(bytes(row))
        previous = row
    return rows


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def rewrite(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    parts = list(chunks(data))
    header = parts[0][1]
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if depth != 8 or colour != 2 or interlace != 0:
        raise ValueError(path + ": only 8-bit RGB without interlacing is handled")
    raw = zlib.decompress(b"".join(body for kind, body in parts if kind == b"IDAT"))
    rows = unfiltered_rows(raw, width, height, 3)
    pixels = zlib.compress(b"".join(b"\0" + row for row in rows), 9)
    out = bytearray(data[:8])
    for kind, body in parts:
        if kind == b"IDAT":
            if pixels is not None:
                out += chunk(b"IDAT", pixels)
                pixels = None
        else:
            out += chunk(kind, body)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    for name in sys.argv[1:]:
        rewrite(name)
