#!/usr/bin/env python3
"""Renders the wide picture's documentation images with ansilove.

    tools/art/render_docs.py            # writes docs/widescroll_picture.png and
                                        # docs/widescroll_window0.png
    tools/art/render_docs.py --window K OUT.png

The whole picture is rendered straight from widescroll/art/wide_picture.ans; a
window is cut from it (columns 10K+1 to 10K+80) into an 80-column ANSI file first,
since ansilove renders whole files only.
"""
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PICTURE = os.path.join(ROOT, "widescroll", "art", "wide_picture.ans")
WIDTH, HEIGHT, WINDOW_STEP, SCREEN_COLUMNS = 160, 25, 10, 80
SGR = re.compile(rb"\x1b\[([0-9;]*)m")


def read_cells(data):
    """The cells of the picture as its generator writes it: SGR and characters."""
    data = data[:data.index(b"\x1a")] if b"\x1a" in data else data
    cells, sgr, at = [], b"0", 0
    while at < len(data):
        match = SGR.match(data, at)
        if match:
            sgr, at = match.group(1) or b"0", match.end()
            continue
        cells.append((sgr, data[at]))
        at += 1
    return cells


def window_ans(cells, window):
    out = bytearray()
    first = window * WINDOW_STEP
    for row in range(HEIGHT):
        for sgr, char in cells[row * WIDTH + first: row * WIDTH + first + SCREEN_COLUMNS]:
            out += b"\x1b[0;" + sgr + b"m" + bytes([char])
    out += b"\x1b[0m\x1a"
    record = b"SAUCE00" + b" " * 75 + b"19951231" + bytes(4) + bytes([1, 1])
    record += SCREEN_COLUMNS.to_bytes(2, "little") + HEIGHT.to_bytes(2, "little") + bytes(28)
    return bytes(out) + record


def render(ans_path, png_path, columns):
    subprocess.run(["ansilove", "-c", str(columns), ans_path, "-o", png_path], check=True,
                   stdout=subprocess.DEVNULL)


def render_window(window, png_path):
    with open(PICTURE, "rb") as f:
        cells = read_cells(f.read())
    if len(cells) != WIDTH * HEIGHT:
        sys.exit(f"{PICTURE}: expected {WIDTH * HEIGHT} cells written in order, found {len(cells)}")
    with tempfile.NamedTemporaryFile(suffix=".ans") as cut:
        cut.write(window_ans(cells, window))
        cut.flush()
        render(cut.name, png_path, SCREEN_COLUMNS)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--window":
        render_window(int(sys.argv[2]), sys.argv[3])
        return
    docs = os.path.join(ROOT, "docs")
    render(PICTURE, os.path.join(docs, "widescroll_picture.png"), WIDTH)
    render_window(0, os.path.join(docs, "widescroll_window0.png"))


if __name__ == "__main__":
    main()
