#!/usr/bin/env python3
"""Writes the program's desktop icon into packaging/icons/hicolor: the
scalable picture and PNG files of 16 to 512 pixels, rendered with
rsvg-convert (package librsvg2-bin). The picture is the Breeze theme's map
icon (breeze-icon-theme, LGPL-3+, as gui/resources/ICONS-LICENSE.txt says).
Run from the repository root; the results are committed."""
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "packaging", "icons", "hicolor")
THEME = os.environ.get("ICON_THEME_DIR", "/usr/share/icons/breeze")
PICTURE = os.path.join(THEME, "apps", "48", "puremaps.svg")
SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512]


def main():
    source = os.path.realpath(PICTURE)
    if not os.path.isfile(source):
        raise SystemExit("the map icon is not in %s" % THEME)
    scalable = os.path.join(OUT, "scalable", "apps")
    os.makedirs(scalable, exist_ok=True)
    shutil.copyfile(source, os.path.join(scalable, "glidora.svg"))
    for n in SIZES:
        folder = os.path.join(OUT, "%dx%d" % (n, n), "apps")
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["rsvg-convert", "-w", str(n), "-h", str(n), "-f", "png", "-o",
                        os.path.join(folder, "glidora.png"), source], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
