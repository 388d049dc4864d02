#!/usr/bin/env python3
"""Draws the program's icon (32 x 32 RGBA PNG) into resources/icon/128.png.

A dark rounded tile with a row of level bars rising to a reference line: a mix
being brought up to its reference. Drawn with the toolbar images' sampler.
"""
import os

from draw_toolbar_images import ACCENT, png, render, rounded_box

TILE = (0x1C, 0x22, 0x2C)
BAR = (0x3C, 0xB4, 0x78)
LINE = (0xE8, 0xB4, 0x3C)

# (left, top) of each bar; all end on the same floor.
BARS = ((7, 19), (11, 14), (15, 10), (19, 13), (23, 17))
FLOOR = 26


def icon(px, py):
    if not rounded_box(px, py, 16, 16, 15, 15, 5):
        return None
    if 7.5 <= py <= 9.0 and 5 <= px <= 27:
        return LINE
    for left, top in BARS:
        if left <= px <= left + 2.6 and top <= py <= FLOOR:
            return ACCENT if top <= 11 else BAR
    return TILE


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icon")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "128.png"), "wb") as out:
        out.write(png(render(icon)))


if __name__ == "__main__":
    main()
