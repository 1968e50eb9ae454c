#!/usr/bin/python3
"""Finds the window's client area, as the design draws it, in a screenshot of a whole screen.

find_design.py [--regions-only] SHOT REFERENCE DESKTOP [NAME=LEFT,TOP,WIDTH,HEIGHT ...]

REFERENCE is the client area as drawn where nothing covers or cuts it (a bare X display);
its top left corner, the frame's caption, places it in SHOT. Each region named (client
coordinates) must then show in SHOT what it shows in REFERENCE, pixel for pixel, and so
must the whole client area, unless --regions-only (the program's state has moved on from
REFERENCE's, an edit under way). Prints the client area's place in SHOT and how far the window
reaches beyond it on each side, across the middle of the side, to the desktop's colour
DESKTOP (RRGGBB) or the screen's edge: "X Y LEFT TOP RIGHT BOTTOM"; exits 0 when the design
is whole, otherwise says on standard error what differs, and exits 1.
"""
import subprocess
import sys

ANCHOR_WIDTH = 200
ANCHOR_HEIGHT = 16


def load(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True, text=True)
    width, height = map(int, size.stdout.split())
    pixels = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    rows = [pixels[y * width * 3:(y + 1) * width * 3] for y in range(height)]
    return width, height, rows


def find_anchor(shot, reference):
    _, shot_height, shot_rows = shot
    _, _, ref_rows = reference
    first = ref_rows[0][:ANCHOR_WIDTH * 3]
    for y in range(shot_height - ANCHOR_HEIGHT + 1):
        start = shot_rows[y].find(first)
        while start >= 0:
            if start % 3 == 0:
                x = start // 3
                if all(shot_rows[y + r][start:start + ANCHOR_WIDTH * 3] == ref_rows[r][:ANCHOR_WIDTH * 3]
                       for r in range(1, ANCHOR_HEIGHT)):
                    return x, y
            start = shot_rows[y].find(first, start + 1)
    return None


def differing(shot, reference, origin, region):
    """Pixels of region (client coordinates) that differ, those off the screen included."""
    shot_width, shot_height, shot_rows = shot
    _, _, ref_rows = reference
    left, top, width, height = region
    count = 0
    for y in range(top, top + height):
        sy = origin[1] + y
        expected = ref_rows[y][left * 3:(left + width) * 3]
        if sy >= shot_height:
            count += width
            continue
        sx = origin[0] + left
        shown = shot_rows[sy][sx * 3:(sx + width) * 3] if sx + width <= shot_width else b""
        if len(shown) != len(expected):
            count += width
            continue
        if shown != expected:
            count += sum(1 for i in range(0, len(expected), 3) if shown[i:i + 3] != expected[i:i + 3])
    return count


def reach(shot, desktop, x, y, dx, dy):
    """Pixels from x, y on in steps of dx, dy before the desktop's colour or the screen's edge."""
    width, height, rows = shot
    count = 0
    while 0 <= x < width and 0 <= y < height and rows[y][x * 3:x * 3 + 3] != desktop:
        x, y, count = x + dx, y + dy, count + 1
    return count


def main():
    arguments = sys.argv[1:]
    whole = arguments[0] != "--regions-only"
    if not whole:
        arguments = arguments[1:]
    shot = load(arguments[0])
    reference = load(arguments[1])
    desktop = bytes.fromhex(arguments[2])
    origin = find_anchor(shot, reference)
    if origin is None:
        print("the client area's top left corner (the frame's caption) is nowhere on the screen", file=sys.stderr)
        return 1
    regions = []
    for argument in arguments[3:]:
        name, numbers = argument.split("=")
        regions.append((name, tuple(map(int, numbers.split(",")))))
    if whole:
        regions.append(("the whole client area", (0, 0, reference[0], reference[1])))
    failed = False
    for name, region in regions:
        count = differing(shot, reference, origin, region)
        if count:
            failed = True
            print(f"{name} at {region[0]},{region[1]} ({region[2]}x{region[3]}): {count} pixels differ from the design",
                  file=sys.stderr)
    x, y = origin
    width, height = reference[0], reference[1]
    print(x, y, reach(shot, desktop, x - 1, y + height // 2, -1, 0), reach(shot, desktop, x + width // 2, y - 1, 0, -1),
          reach(shot, desktop, x + width, y + height // 2, 1, 0), reach(shot, desktop, x + width // 2, y + height, 0, 1))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
