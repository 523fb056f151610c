#!/usr/bin/env python3
"""Reads the text of the window's strip back from a screenshot, through the glyphs of the text font
as the script host's dump-png of a text screen shows them (its dump-text says which character each
cell holds). Characters that screen lacks read as '?', and are '?' in what is expected too.

  strip_reader.py TEXT.ppm TEXT.txt SHOT.ppm row TOP HEIGHT MOST_SCALE EXPECTED
      the row's line, at the scale and offset the window draws it; exit 0 when it reads EXPECTED
  strip_reader.py TEXT.ppm TEXT.txt SHOT.ppm glyph X Y WIDTH HEIGHT SCALE CHAR
      exit 0 when CHAR stands somewhere inside that box at that scale
"""
import sys

GLYPH_W, GLYPH_H, CELL_W, CELL_H = 8, 16, 9, 16


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:]
    return width, height, pixels


def brightness(image, x, y):
    width, _, pixels = image
    at = (y * width + x) * 3
    return sum(pixels[at:at + 3]) // 3


def atlas(text_ppm, text_txt):
    image = read_ppm(text_ppm)
    rows = open(text_txt, encoding="utf-8").read().split("\n")
    glyphs = {}
    for row, line in enumerate(rows[:25]):
        for column, char in enumerate(line):
            lit = [[brightness(image, column * CELL_W + x, row * CELL_H + y) > 128 for x in range(GLYPH_W)]
                   for y in range(GLYPH_H)]
            # A highlighted cell is dark on light: its glyph is what is not lit.
            inverse = sum(map(sum, lit)) * 2 > GLYPH_W * GLYPH_H
            glyphs.setdefault(tuple(tuple(dot != inverse for dot in line) for line in lit), char)
    glyphs[tuple(tuple(False for _ in range(GLYPH_W)) for _ in range(GLYPH_H))] = " "
    return glyphs


def bits_at(image, x0, y0, scale, lit):
    width, height, _ = image
    out = []
    for y in range(GLYPH_H):
        row = []
        for x in range(GLYPH_W):
            px, py = x0 + x * scale + scale // 2, y0 + y * scale + scale // 2
            row.append(px < width and py < height and lit(brightness(image, px, py)))
        out.append(tuple(row))
    return tuple(out)


def main():
    text_ppm, text_txt, shot_ppm, mode = sys.argv[1:5]
    glyphs = atlas(text_ppm, text_txt)
    known = set(glyphs.values())
    shot = read_ppm(shot_ppm)
    if mode == "row":
        top, height, most = (int(v) for v in sys.argv[5:8])
        expected = "".join(c if c in known else "?" for c in sys.argv[8])
        readings = []
        for scale in range(most, 0, -1):
            x0, y0 = GLYPH_W * scale // 2, top + (height - GLYPH_H * scale) // 2
            count = (shot[0] - x0) // (GLYPH_W * scale)
            line = "".join(glyphs.get(bits_at(shot, x0 + i * GLYPH_W * scale, y0, scale, lambda b: b > 128), "?")
                           for i in range(count)).rstrip()
            readings.append(line)
            if line == expected:
                print(line)
                return 0
        print("read " + " | ".join(readings) + "; expected " + expected)
        return 1
    if mode == "glyph":
        x, y, w, h, scale = (int(v) for v in sys.argv[5:10])
        char = sys.argv[10]
        wanted = [bits for bits, c in glyphs.items() if c == char]
        if not wanted:
            print("no glyph known for " + char)
            return 2
        # Dark on a light key, light on a dark one, as the middle of its bottom edge tells.
        light_key = brightness(shot, x + w // 2, y + h - 1) > 128
        lit = (lambda b: b < 128) if light_key else (lambda b: b > 128)
        for top in range(y, y + h - GLYPH_H * scale + 1):
            for left in range(x, x + w - GLYPH_W * scale + 1):
                if bits_at(shot, left, top, scale, lit) in wanted:
                    return 0
        print("no " + char + " in the box")
        return 1
    return 2


sys.exit(main())
