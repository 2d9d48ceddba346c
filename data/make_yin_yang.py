#!/usr/bin/env python3
"""Draws the bundled depth map YIN_YANG.RAW: a yin-yang disc standing out
of a flat background, its dark half at depth 2 and its light half at depth 4,
each holding a dot of the other. Characters are about twice as tall as they
are wide, so the disc is twice as wide in columns as it is tall in rows.

The map is 22 rows high: with the file's header line and the focusing marks
above it and the closing prompt below it, the picture fits one 80x25 screen.
Its disc is raised up to map column 52: views up to 64 columns wide cut rows
inside the disc, from 65 columns on every row ends on the flat background."""
import sys

ROWS, COLUMNS = 22, 64
CENTRE_ROW, CENTRE_COLUMN = (ROWS - 1) / 2, (COLUMNS - 1) / 2
RADIUS_ROWS, RADIUS_COLUMNS = 10.0, 20.0
BACKGROUND, DARK, LIGHT = "0", "2", "4"


def depth(row, column):
    u = (column - CENTRE_COLUMN) / RADIUS_COLUMNS
    v = (row - CENTRE_ROW) / RADIUS_ROWS
    if u * u + v * v > 1.0:
        return BACKGROUND
    upper = u * u + (v + 0.5) ** 2   # the light half's head
    lower = u * u + (v - 0.5) ** 2   # the dark half's head
    if upper < 0.15 ** 2:
        return DARK
    if lower < 0.15 ** 2:
        return LIGHT
    if upper < 0.25:
        return LIGHT
    if lower < 0.25:
        return DARK
    return LIGHT if u < 0 else DARK


def main():
    lines = ["".join(depth(r, c) for c in range(COLUMNS)) for r in range(ROWS)]
    sys.stdout.buffer.write("".join(line + "\r\n" for line in lines).encode())


if __name__ == "__main__":
    main()
