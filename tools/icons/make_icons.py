#!/usr/bin/env python3
"""Draws the program's simple icons and cursors as small PNG files and writes
the resource list gui/resources/gui.qrc. Run from the repository root after
changing the list below; the results are committed.

Every icon is a rounded tile in a colour of its own with a white mark; the
mark follows a word in the name where one fits (arrows, plus, minus, cross,
lines, points), else a shape chosen by the name."""
import hashlib
import json
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "gui", "resources")


def png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def hsv(h, s, v):
    i = int(h * 6) % 6
    f = h * 6 - int(h * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]
    return int(r * 255), int(g * 255), int(b * 255)


def inside_mark(mark, x, y, n):
    c = n / 2
    u, v = (x - c) / n, (y - c) / n  # -0.5 .. 0.5
    if mark == "plus":
        return (abs(u) < 0.08 and abs(v) < 0.28) or (abs(v) < 0.08 and abs(u) < 0.28)
    if mark == "minus":
        return abs(v) < 0.08 and abs(u) < 0.28
    if mark == "cross":
        return (abs(u - v) < 0.1 or abs(u + v) < 0.1) and abs(u) < 0.28
    if mark == "right":
        return -0.25 < u < 0.25 and abs(v) < 0.25 - (u + 0.25) / 2
    if mark == "left":
        return -0.25 < u < 0.25 and abs(v) < 0.25 - (0.25 - u) / 2
    if mark == "line":
        return abs(u + v) < 0.07 and abs(u) < 0.3 or (u + 0.3) ** 2 + (v - 0.3) ** 2 < 0.01
    if mark == "lines":
        return abs(u) < 0.28 and any(abs(v - k) < 0.045 for k in (-0.2, 0, 0.2))
    if mark == "disc":
        return u * u + v * v < 0.07
    if mark == "ring":
        return 0.04 < u * u + v * v < 0.08
    if mark == "square":
        return abs(u) < 0.22 and abs(v) < 0.22 and not (abs(u) < 0.14 and abs(v) < 0.14)
    if mark == "lock":  # a padlock: shackle over a body
        return (-0.2 < u < 0.2 and 0.0 < v < 0.3) or (0.01 < u * u + (v + 0.02) ** 2 < 0.04 and v < 0.0)
    if mark == "triangle":
        return -0.22 < v < 0.22 and abs(u) < (v + 0.22) * 0.6
    return abs(u) < 0.2 and abs(v) < 0.2  # block


WORDS = [("loeschen", "cross"), ("beenden", "cross"), ("entfernen", "minus"), ("verkleinern", "minus"),
         ("vergroessern", "plus"), ("hinzu", "plus"), ("neu", "plus"), ("einfuegen", "plus"),
         ("rechts", "right"), ("links", "left"), ("rueckgaengig", "left"), ("linie", "line"),
         ("liste", "lines"), ("tabelle", "lines"), ("beschreibung", "lines"), ("text", "lines"),
         ("punkt", "disc"), ("markierung", "disc"), ("suchen", "ring"), ("ortsuche", "ring"),
         ("flaeche", "square"), ("start", "triangle"), ("routing", "right"), ("flag", "triangle")]
MARKS = ["disc", "ring", "square", "triangle", "block", "lines", "plus", "right"]


# The object tree's icons: a mark for each kind of object; a locked object's
# icon has its kind's colour and a padlock.
TREE_MARKS = {"text_in_3d_ansicht_48.png": "lines", "bild_auf3d_48.png": "ring", "marker_48.png": "disc",
              "text_auf_2d_48.png": "triangle", "draw_line_48.png": "line", "draw_poly_48.png": "square",
              "routing_unlocked.png": "right", "ordner_zu_48.png": "block"}
TREE_LOCKED = {"TextPOI+Lock.png": "text_in_3d_ansicht_48.png", "PicPOI+Lock.png": "bild_auf3d_48.png",
               "Marker+Lock.png": "marker_48.png", "Annotation+Lock.png": "text_auf_2d_48.png",
               "Line+Lock.png": "draw_line_48.png", "Poly+Lock.png": "draw_poly_48.png",
               "routing_locked.png": "routing_unlocked.png", "locked.png": "unlocked.png"}


def icon_pixels(name, n):
    digest = hashlib.sha1(TREE_LOCKED.get(name, name).encode()).digest()
    low = name.lower()
    mark = "lock" if name in TREE_LOCKED else TREE_MARKS.get(name) or next(
        (m for w, m in WORDS if w in low), MARKS[digest[1] % len(MARKS)])
    base = hsv(digest[0] / 255.0, 0.55, 0.80)
    px = []
    r = n * 0.18
    for y in range(n):
        for x in range(n):
            # rounded tile with a soft vertical shade
            dx = max(r - x - 0.5, x + 0.5 - (n - r), 0)
            dy = max(r - y - 0.5, y + 0.5 - (n - r), 0)
            if (dx * dx + dy * dy) ** 0.5 > r:
                px += [0, 0, 0, 0]
                continue
            k = 1.15 - 0.3 * y / n
            col = [min(255, int(c * k)) for c in base]
            if inside_mark(mark, x + 0.5, y + 0.5, n):
                col = [255, 255, 255]
            px += col + [255]
    return px


def cursor_pixels(right, mask, n=32):
    px = []
    for y in range(n):
        for x in range(n):
            u = (x - 13) if right else (13 - x)
            v = y - 13
            arrow = abs(v) <= 8 - abs(u) and -8 <= u <= 8 or (abs(v) <= 2 and -12 <= u <= 8)
            bar = abs(u + 10 if right else u + 10) <= 1 and abs(v) <= 10
            on = arrow or bar
            if mask:
                on = on or any(abs(v + dv) <= 8 - abs(u + du) and -9 <= u + du <= 9
                               for du in (-1, 0, 1) for dv in (-1, 0, 1))
            px += ([0, 0, 0, 255] if on else [255, 255, 255, 255]) if True else []
    return px


def file_name(path):
    """The stored (ASCII) file of a resource path."""
    rel = path.split("/", 2)[2]
    ascii_name = rel.replace(" ", "_").replace("a\u00cc\u02c6", "ae")
    ascii_name = ascii_name.encode("ascii", "replace").decode().replace("?", "_")
    return "img/" + ascii_name


def main():
    with open(os.path.join(os.path.dirname(__file__), "icons.json"), encoding="utf-8") as f:
        paths = json.load(f)
    cursors = [":/Tiravel_Icons/Tiravel_Icons/" + c for c in
               ("CursorRechts.png", "CursorRechtsMaske.png", "CursorLinks.png", "CursorLinksMaske.png")]
    entries = {}
    for p in paths:
        n = 32
        fn = file_name(p)
        png(os.path.join(OUT, fn), n, n, icon_pixels(p.rsplit("/", 1)[1], n))
        entries.setdefault(p.split("/")[1], []).append((p.split("/", 2)[2], fn))
    for c in cursors:
        fn = file_name(c)
        png(os.path.join(OUT, fn), 32, 32, cursor_pixels("Rechts" in c, "Maske" in c))
        entries.setdefault("Tiravel_Icons", []).append((c.split("/", 2)[2], fn))
    lines = ["<!DOCTYPE RCC>", '<RCC version="1.0">']
    for prefix in sorted(entries):
        lines.append(f'<qresource prefix="/{prefix}">')
        for alias, fn in sorted(entries[prefix]):
            lines.append(f'    <file alias="{alias}">{fn}</file>')
        lines.append("</qresource>")
    lines.append('<qresource prefix="/Korvan_Styles">')
    lines.append('    <file alias="style.css">style.css</file>')
    lines.append("</qresource>")
    lines.append("</RCC>")
    with open(os.path.join(OUT, "gui.qrc"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
