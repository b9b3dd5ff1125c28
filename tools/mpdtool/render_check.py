#!/usr/bin/env python3
"""Draws a map with `mpdtool render` and the game's own pictures, reads the PNG
back with the standard library's zlib and checks it against the pictures:
the floor everywhere outside the objects, and a tiled object as the game puts
it on, through its mask.

    render_check.py MPDTOOL DATA_DIR WORK_DIR
"""

import os
import struct
import subprocess
import sys
import zlib


def read_bmp(path):
    """A 24-bit BMP file as (width, height, rows of (r, g, b))."""
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    assert bits == 24, f"{path}: {bits} bits per pixel"
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        start = offset + (abs(height) - 1 - y if height > 0 else y) * stride
        row = data[start:start + width * 3]
        rows.append([(row[i + 2], row[i + 1], row[i]) for i in range(0, width * 3, 3)])
    return width, abs(height), rows


def read_png(path):
    """An 8-bit truecolour PNG as (width, height, rows of (r, g, b))."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    pos, chunks = 8, {}
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        crc, = struct.unpack_from(">I", data, pos + 8 + length)
        assert zlib.crc32(kind + body) == crc, f"bad CRC in {kind}"
        chunks.setdefault(kind, b"")
        chunks[kind] += body
        pos += 12 + length
    width, height, depth, colour = struct.unpack_from(">IIBB", chunks[b"IHDR"])
    assert (depth, colour) == (8, 2), (depth, colour)
    raw = zlib.decompress(chunks[b"IDAT"])
    stride = width * 3
    assert len(raw) == height * (stride + 1), "image data of the wrong size"
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up, corner = previous[i], previous[i - 3] if i >= 3 else 0
            predictor = {0: 0, 1: left, 2: up, 3: (left + up) // 2}.get(kind)
            if kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
            line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, 3)])
        previous = line
    return width, height, rows


def main():
    mpdtool, data_dir, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    map_path, png_path = os.path.join(work, "render.mpd"), os.path.join(work, "render.png")
    # (kind, hp, picture, front, team, left, top, right, bottom): a tiled brick
    # wall (picture 4) and a rock (picture 6) in a 700 x 500 map.
    objects = [(0, 1, 0x8004, 0, 0, 100, 90, 245, 170), (0, 1, 6, 0, 0, 400, 300, 460, 360)]
    data = b"render".ljust(11, b"\0") + struct.pack("<iiI", 700, 500, len(objects))
    data += b"".join(struct.pack("<BBHBBiiii", *o) for o in objects) + struct.pack("<I", 0)
    with open(map_path, "wb") as f:
        f.write(data)
    subprocess.run([mpdtool, "render", map_path, png_path, "--pictures", data_dir], check=True)

    width, height, image = read_png(png_path)
    assert (width, height) == (700, 500), (width, height)
    fw, fh, floor = read_bmp(os.path.join(data_dir, "PIC", "0.bmp"))
    bw, bh, brick = read_bmp(os.path.join(data_dir, "PIC", "4.bmp"))
    _, _, brick_mask = read_bmp(os.path.join(data_dir, "MASK", "4.bmp"))
    for y in range(height):
        for x in range(width):
            inside = [o for o in objects if o[5] <= x < o[7] and o[6] <= y < o[8]]
            if not inside:
                assert image[y][x] == floor[y % fh][x % fw], f"floor at {x},{y}"
            elif inside[0][2] == 0x8004:
                u, v = (x - 100) % bw, (y - 90) % bh
                expected = tuple((f & m) | p for f, m, p in zip(floor[y % fh][x % fw], brick_mask[v][u], brick[v][u]))
                assert image[y][x] == expected, f"brick wall at {x},{y}"
    print(f"{png_path}: {width} x {height}, floor and tiles as the game draws them")


if __name__ == "__main__":
    main()
