#!/usr/bin/env python3
"""Writes the program's icons and cursors as small PNG files and the resource
list gui/resources/gui.qrc. Run from the repository root after changing
icons.json; the results are committed, so building needs neither the icon
theme nor the converter.

icons.json maps each resource path the program uses to a picture of the
Breeze icon theme (Debian package breeze-icon-theme): a name, or a name and
an emblem drawn over its lower right corner (a locked object). The pictures
are rendered with rsvg-convert (package librsvg2-bin). The two cursors are
drawn here."""
import base64
import json
import os
import struct
import subprocess
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "gui", "resources")
THEME = os.environ.get("ICON_THEME_DIR", "/usr/share/icons/breeze")
CONTEXTS = ["actions", "places", "devices", "apps", "status", "mimetypes", "categories", "applets",
            "preferences", "emblems"]
SIZES = ["32", "22", "48", "64", "24", "16", "symbolic"]


def png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def theme_file(name):
    """The SVG of an icon name: the context listed first, its size nearest 32."""
    for context in CONTEXTS:
        for size in SIZES:
            path = os.path.join(THEME, context, size, name + ".svg")
            if os.path.isfile(path):
                return os.path.realpath(path)
    raise SystemExit("icon %s is not in %s" % (name, THEME))


def data_uri(path):
    with open(path, "rb") as f:
        return "data:image/svg+xml;base64," + base64.b64encode(f.read()).decode()


def render_icon(target, picture, n):
    """The picture (a name, or [name, emblem]) as an n x n PNG file."""
    name, emblem = (picture, None) if isinstance(picture, str) else picture
    layers = ['<image x="0" y="0" width="%d" height="%d" xlink:href="%s"/>' % (n, n, data_uri(theme_file(name)))]
    if emblem:
        h = n // 2
        layers.append('<rect x="%d" y="%d" width="%d" height="%d" rx="%d" fill="#fcfcfc"/>' % (h - 1, h - 1, h + 1, h + 1, n // 10))
        layers.append('<image x="%d" y="%d" width="%d" height="%d" xlink:href="%s"/>' % (h, h, h, h, data_uri(theme_file(emblem))))
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
           'width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>' % (n, n, n, n, "".join(layers)))
    os.makedirs(os.path.dirname(target), exist_ok=True)
    subprocess.run(["rsvg-convert", "-w", str(n), "-h", str(n), "-f", "png", "-o", target],
                   input=svg.encode(), check=True)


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


# Committed pictures this script does not draw; the resource list keeps them.
HAND_DRAWN = [":/Tiravel_Icons/Tiravel_Icons/mixed_locked.png"]


def main():
    with open(os.path.join(os.path.dirname(__file__), "icons.json"), encoding="utf-8") as f:
        paths = json.load(f)
    cursors = [":/Tiravel_Icons/Tiravel_Icons/" + c for c in
               ("CursorRechts.png", "CursorRechtsMaske.png", "CursorLinks.png", "CursorLinksMaske.png")]
    entries = {}
    for p, picture in sorted(paths.items()):
        fn = file_name(p)
        render_icon(os.path.join(OUT, fn), picture, 32)
        entries.setdefault(p.split("/")[1], []).append((p.split("/", 2)[2], fn))
    for c in cursors:
        fn = file_name(c)
        png(os.path.join(OUT, fn), 32, 32, cursor_pixels("Rechts" in c, "Maske" in c))
        entries.setdefault("Tiravel_Icons", []).append((c.split("/", 2)[2], fn))
    # Pictures drawn by hand and committed as they are: listed, not drawn.
    for p in HAND_DRAWN:
        entries.setdefault(p.split("/")[1], []).append((p.split("/", 2)[2], file_name(p)))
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
