#!/usr/bin/env python3
"""Authoring aid for widescroll/art/wide_picture.ans, the 160 x 25 wide picture.

Run once to write a fresh starting point:  tools/art/wide_picture.py OUTPUT.ans
The committed .ans is the source of truth: it opens in any ANSI editor, and the
build reads only it. This script is kept so the picture can be regenerated from its
parts (sky, logo, mountains, sea, text strip) and then touched up by hand.

The art is drawn on a grid of square "pixels", two to a cell (upper and lower
half), and turned into half blocks; the shading between colour bands uses the
shade blocks 176 to 178.
"""
import math
import random
import sys

WIDTH = 160
HEIGHT = 25
ART_ROWS = 23
PIXEL_ROWS = ART_ROWS * 2

# PC colours
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
DARK_GREY, LIGHT_BLUE, LIGHT_GREEN, LIGHT_CYAN, LIGHT_RED, LIGHT_MAGENTA, YELLOW, WHITE = range(8, 16)

LIGHT_SHADE, MEDIUM_SHADE, DARK_SHADE, FULL_BLOCK = 176, 177, 178, 219
LOWER_HALF, LEFT_HALF, RIGHT_HALF, UPPER_HALF = 220, 221, 222, 223

STRIP_BROWN = BROWN
STRIP_CYAN = CYAN


def attribute(fg, bg):
    return (bg << 4) | fg


class Canvas:
    def __init__(self):
        self.cells = [[(32, attribute(GREY, BLACK)) for _ in range(WIDTH)] for _ in range(HEIGHT)]

    def put(self, col, row, char, fg, bg=BLACK):
        """col and row are 1-based, as on the screen."""
        if 1 <= col <= WIDTH and 1 <= row <= HEIGHT:
            self.cells[row - 1][col - 1] = (char, attribute(fg, bg))

    def text(self, col, row, text, fg, bg=BLACK):
        for i, ch in enumerate(text):
            self.put(col + i, row, ch if isinstance(ch, int) else ord(ch), fg, bg)


# --- The sky: a dusk gradient from the stars down to the glow of the horizon -------

# Each band: (first art row, last art row, background, dither colour, shade char or 0).
SKY_BANDS = [
    (1, 3, BLACK, BLACK, 0),
    (4, 4, BLACK, BLUE, LIGHT_SHADE),
    (5, 5, BLACK, BLUE, MEDIUM_SHADE),
    (6, 6, BLUE, BLACK, MEDIUM_SHADE),
    (7, 7, BLUE, BLACK, LIGHT_SHADE),
    (8, 8, BLUE, BLUE, 0),
    (9, 9, BLUE, MAGENTA, LIGHT_SHADE),
    (10, 10, BLUE, MAGENTA, MEDIUM_SHADE),
    (11, 11, MAGENTA, BLUE, LIGHT_SHADE),
    (12, 12, MAGENTA, RED, LIGHT_SHADE),
    (13, 13, MAGENTA, RED, MEDIUM_SHADE),
    (14, 14, RED, LIGHT_RED, LIGHT_SHADE),
    (15, 15, RED, YELLOW, LIGHT_SHADE),
    (16, 16, BROWN, YELLOW, MEDIUM_SHADE),
]
HORIZON_ROW = 16  # last sky row; the sea starts below it


def sky_cell(row):
    for first, last, bg, dither, shade in SKY_BANDS:
        if first <= row <= last:
            return bg, dither, shade
    return BLACK, BLACK, 0


def sky_base(row):
    """The background colour a half block over the sky of this row sits on."""
    return sky_cell(row)[0]


def draw_sky(canvas, rng):
    for row in range(1, HORIZON_ROW + 1):
        bg, dither, shade = sky_cell(row)
        for col in range(1, WIDTH + 1):
            if shade:
                canvas.put(col, row, shade, dither, bg)
            else:
                canvas.put(col, row, 32, GREY, bg)
    # No control codes among them: editors and terminals treat some of them as commands.
    stars = [(250, GREY), (250, DARK_GREY), (249, WHITE), (249, LIGHT_CYAN), (43, WHITE), (42, YELLOW)]
    for row in range(1, 7):
        for col in range(1, WIDTH + 1):
            if rng.random() < 0.055 - row * 0.006:
                char, fg = rng.choice(stars)
                bg = sky_base(row)
                canvas.put(col, row, char, fg, bg)


# --- The sun, sinking behind the mountains ----------------------------------------

SUN_COL = 126.5
SUN_PIXEL_Y = 32.5  # its centre, in pixel rows from the top: on the horizon
SUN_RADIUS = 10.5   # in pixels (one pixel is one column wide, half a row high)
SUN_STRIPES_FROM = 27  # below this pixel row the sky shows through in stripes


def sun_colour(x, y):
    if y >= HORIZON_ROW * 2:
        return None  # below the horizon only its reflection shows
    if math.hypot(x + 0.5 - SUN_COL, y + 0.5 - SUN_PIXEL_Y) > SUN_RADIUS:
        return None
    if y >= SUN_STRIPES_FROM and (y - SUN_STRIPES_FROM) % 4 == 3:
        return None
    if y < 27:
        return YELLOW
    return LIGHT_RED if y < 30 else LIGHT_MAGENTA


# --- The crescent moon, high on the left ------------------------------------------

MOON_COL = 8.5
MOON_PIXEL_Y = 5.0
MOON_RADIUS = 4.2


def moon_colour(x, y):
    d = math.hypot(x + 0.5 - MOON_COL, y + 0.5 - MOON_PIXEL_Y)
    bite = math.hypot(x + 0.5 - (MOON_COL + 2.2), y + 0.5 - (MOON_PIXEL_Y - 0.8))
    if d <= MOON_RADIUS and bite > MOON_RADIUS * 0.9:
        return WHITE if x + 0.5 < MOON_COL - 1.5 else GREY
    return None


# --- The logo: VoRTeQ in large letters --------------------------------------------

def stroke(px, cx, half):
    return abs(px - cx) <= half


def letter_V(x, y, w, h):
    t = 2.8
    f = y / (h - 1)
    left = 2.5 + f * (w / 2 - 2.5)
    right = w - 2.5 - f * (w / 2 - 2.5)
    return stroke(x + 0.5, left, t) or stroke(x + 0.5, right, t)


def ring(x, y, w, h, thick):
    cx, cy = w / 2, h / 2
    rx, ry = w / 2, h / 2
    outer = ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1.0
    inner = ((x + 0.5 - cx) / (rx - thick * 1.3)) ** 2 + ((y + 0.5 - cy) / (ry - thick)) ** 2 <= 1.0
    return outer and not inner


def letter_o(x, y, w, h):
    return ring(x, y, w, h, 4.0)


def letter_R(x, y, w, h):
    stem = x < 6
    bowl_h = h * 0.55
    if y < bowl_h:
        if x < w - 8:
            bowl = y < 4 or y >= bowl_h - 4
        else:
            bowl = ring(x - (w - 16), y, 16, int(bowl_h), 4.0) and x >= w - 8
        return stem or bowl
    f = (y - bowl_h) / (h - bowl_h)
    leg_cx = 8 + f * (w - 11)
    return stem or stroke(x + 0.5, leg_cx, 3.2)


def letter_T(x, y, w, h):
    return y < 5 or stroke(x + 0.5, w / 2, 3.2)


def letter_e(x, y, w, h):
    cy = h / 2
    bar = abs(y + 0.5 - cy) <= 1.6 and x < w - 2
    gap = y + 0.5 > cy + 1.6 and x + 0.5 > w * 0.62 and y + 0.5 < h * 0.78
    return (ring(x, y, w, h, 4.0) and not gap) or bar


def letter_Q(x, y, w, h):
    body_h = h - 3
    body = y < body_h and ring(x, y, w, body_h, 4.0)
    f = (x + 0.5 - w * 0.55) / (w * 0.45)
    tail = 0 <= f <= 1 and stroke(y + 0.5, body_h * 0.7 + f * (h - body_h * 0.7), 1.7)
    return body or tail


CAP_HEIGHT = 22   # pixels: 11 rows
SMALL_HEIGHT = 14  # pixels: 7 rows
LOGO_TOP = 2      # pixel row of the caps' top (row 2 of the screen)

# (shape, first column, width, height in pixels)
LOGO = [
    (letter_V, 15, 22, CAP_HEIGHT),
    (letter_o, 40, 17, SMALL_HEIGHT),
    (letter_R, 60, 20, CAP_HEIGHT),
    (letter_T, 85, 20, CAP_HEIGHT),
    (letter_e, 108, 17, SMALL_HEIGHT),
    (letter_Q, 129, 22, CAP_HEIGHT),
]

# The chrome of the letters, one colour to a screen row, top to bottom.
# The chrome of the letters, one screen row to an entry, top to bottom: the colour of
# the letters' half-block edges, and the shade block, foreground and background that
# fill them inside.
CHROME_ROWS = [
    (WHITE, FULL_BLOCK, WHITE, BLACK),
    (WHITE, DARK_SHADE, WHITE, CYAN),
    (LIGHT_CYAN, FULL_BLOCK, LIGHT_CYAN, BLACK),
    (LIGHT_CYAN, DARK_SHADE, LIGHT_CYAN, CYAN),
    (LIGHT_CYAN, MEDIUM_SHADE, LIGHT_CYAN, CYAN),
    (CYAN, LIGHT_SHADE, LIGHT_CYAN, CYAN),
    (CYAN, 32, BLACK, CYAN),
    (LIGHT_BLUE, MEDIUM_SHADE, LIGHT_BLUE, CYAN),
    (LIGHT_BLUE, DARK_SHADE, LIGHT_BLUE, BLUE),
    (LIGHT_BLUE, LIGHT_SHADE, LIGHT_BLUE, BLUE),
    (BLUE, 32, BLACK, BLUE),
]
CHROME = [edge for edge, _, _, _ in CHROME_ROWS]
LOGO_FIRST_ROW = LOGO_TOP // 2 + 1


def logo_pixel(x, y):
    """The logo's colour at pixel (x, y), 0-based, or None."""
    for shape, first, w, h in LOGO:
        top = LOGO_TOP + CAP_HEIGHT - h
        lx, ly = x - (first - 1), y - top
        if 0 <= lx < w and 0 <= ly < h and shape(lx, ly, w, h):
            return CHROME[(y - LOGO_TOP) // 2]
    return None


def logo_shadow(x, y):
    return logo_pixel(x - 2, y - 1) is not None


# --- The mountains: a far range and a near range -----------------------------------

def ridge(col, seed, base, peaks):
    h = base
    for amplitude, period, phase in peaks:
        h += amplitude * math.sin(2 * math.pi * (col + phase * seed) / period)
    return h


def far_ridge(col):
    # High peaks on the left, falling away towards the sun.
    massif = (7.5 * math.exp(-((col - 7) / 9) ** 2) + 4.0 * math.exp(-((col - 38) / 8) ** 2)
              + 3.0 * math.exp(-((col - 82) / 10) ** 2) + 2.0 * math.exp(-((col - 157) / 8) ** 2))
    return ridge(col, 1, 2.5 + massif, [(1.2, 23, 3), (0.8, 9, 1), (0.5, 5, 2)])


def near_ridge(col):
    return ridge(col, 2, 1.0, [(1.5, 71, 11), (1.0, 29, 5), (0.5, 11, 2)])


SNOW_LINE = 6.5  # pixels above the horizon


def mountain_pixel(x, y):
    horizon = HORIZON_ROW * 2  # first pixel below the horizon
    if y >= horizon:
        return None
    col = x + 1
    height = horizon - y
    if height <= near_ridge(col):
        return BLACK
    far = far_ridge(col)
    if height <= far:
        if height > SNOW_LINE and height > far - 1.5:
            return WHITE if height > far - 0.8 else GREY
        return DARK_GREY if height > far - 1.0 else BLUE
    return None


# --- The sea, with the sun's reflection -------------------------------------------

# Each sea row: (background, shade colour, shade char): the glow of the sky mirrored.
SEA_BANDS = {
    17: (RED, LIGHT_RED, LIGHT_SHADE),
    18: (MAGENTA, RED, LIGHT_SHADE),
    19: (BLUE, MAGENTA, LIGHT_SHADE),
    20: (BLUE, BLUE, 0),
    21: (BLUE, BLUE, 0),
    22: (BLUE, BLACK, LIGHT_SHADE),
    23: (BLUE, BLACK, MEDIUM_SHADE),
}
WAVE_CHARS = [126, 196, 247]


def sea_base(row):
    return SEA_BANDS[row][0]


def draw_sea(canvas, rng):
    for row in range(HORIZON_ROW + 1, ART_ROWS + 1):
        bg, shade_fg, shade = SEA_BANDS[row]
        depth = row - HORIZON_ROW
        col = 1
        while col <= WIDTH:
            canvas.put(col, row, shade or 32, shade_fg, bg)
            col += 1
        col = rng.randint(1, 6)
        while col <= WIDTH:
            length = rng.randint(2, 3 + depth)
            fg = rng.choice([LIGHT_BLUE, CYAN, LIGHT_CYAN] if depth > 2 else [LIGHT_RED, LIGHT_MAGENTA])
            char = rng.choice(WAVE_CHARS)
            for i in range(length):
                canvas.put(col + i, row, char, fg, bg)
            col += length + rng.randint(6, 16 - depth)
        draw_reflection(canvas, rng, row, depth)
        draw_moon_path(canvas, row, depth)


def draw_reflection(canvas, rng, row, depth):
    """The sun's light on the water: broken streaks, narrowing towards the viewer."""
    half = SUN_RADIUS * (1.0 - depth * 0.1)
    for col in range(1, WIDTH + 1):
        off = abs(col + 0.5 - SUN_COL)
        if off >= half or (col * 7 + depth * 3) % 5 == 0:
            continue
        char = UPPER_HALF if depth % 2 else LOWER_HALF
        fg = YELLOW if off < half * 0.4 else LIGHT_RED
        canvas.put(col, row, char, fg, sea_base(row))


def draw_moon_path(canvas, row, depth):
    """The moon's faint path on the water below it."""
    half = 1 + depth // 3
    for col in range(int(MOON_COL) - half, int(MOON_COL) + half + 1):
        if (col + depth) % 3 != 0:
            canvas.put(col, row, 196, GREY if abs(col - MOON_COL) < 1.5 else DARK_GREY, sea_base(row))


# --- Half-block composition --------------------------------------------------------

def logo_outline(x, y):
    return any(logo_pixel(x + dx, y + dy) is not None for dx in (-1, 0, 1) for dy in (-1, 0, 1))


BOAT_MAST = 49      # column of the mast
BOAT_DECK = 37      # pixel row of the deck


def boat_pixel(x, y):
    """A small sailing boat, black against the glow."""
    col = x + 1
    if BOAT_DECK <= y <= BOAT_DECK + 1:
        inset = y - BOAT_DECK
        return BLACK if BOAT_MAST - 7 + inset * 2 <= col <= BOAT_MAST + 8 - inset else None
    if col == BOAT_MAST and BOAT_DECK - 13 <= y < BOAT_DECK:
        return BLACK
    rise = BOAT_DECK - y  # above the deck
    if 1 <= rise <= 12 and BOAT_MAST < col <= BOAT_MAST + (12 - rise) * 0.6 + 1:
        return GREY if col == BOAT_MAST + 1 else WHITE
    if 2 <= rise <= 10 and BOAT_MAST - (10 - rise) * 0.5 - 1 <= col < BOAT_MAST:
        return GREY
    return None


def picture_pixel(x, y):
    for source in (logo_pixel, moon_colour):
        colour = source(x, y)
        if colour is not None:
            return colour
    if logo_outline(x, y) or logo_shadow(x, y):
        return BLACK
    for source in (boat_pixel, mountain_pixel, sun_colour):
        colour = source(x, y)
        if colour is not None:
            return colour
    return None


def cell_from_pixels(top, bottom, under):
    """One cell from its two pixels; None where the sky shows through (under)."""
    top = under if top is None else top
    bottom = under if bottom is None else bottom
    if top == bottom:
        return (FULL_BLOCK, attribute(top, BLACK)) if top >= 8 else (32, attribute(GREY, top))
    if top >= 8 and bottom >= 8:
        bottom -= 8  # a background has no bright colours
    if bottom >= 8:
        return (LOWER_HALF, attribute(bottom, top))
    return (UPPER_HALF, attribute(top, bottom))


def draw_pixels(canvas):
    for row in range(1, ART_ROWS + 1):
        under = sky_base(row) if row <= HORIZON_ROW else sea_base(row)
        for col in range(1, WIDTH + 1):
            x, y = col - 1, (row - 1) * 2
            top, bottom = picture_pixel(x, y), picture_pixel(x, y + 1)
            if top is None and bottom is None:
                continue
            if logo_pixel(x, y) is not None and logo_pixel(x, y + 1) is not None:
                _, char, fg, bg = CHROME_ROWS[row - LOGO_FIRST_ROW]
                canvas.put(col, row, char, fg, bg)
                continue
            char, attr = cell_from_pixels(top, bottom, under)
            canvas.cells[row - 1][col - 1] = (char, attr)


# --- The text strip of rows 24 and 25 ---------------------------------------------

ROW24 = [
    (1, b"Use the \x11 and \x10 Arrow Keys to scroll left and right."),
    (54, b"Original artwork by Quillfern [VoRTeQ]."),
    (94, b"Coded into .EXE file by"),
    (118, b"Kip Sarn [VoRTeQ]"),
]
ROW25 = [
    (1, b"Join the League Against Pictures Wider Than The Screen (LAPWTTS)"),
    (66, b"If you run a good art or wares board, request your VoRTeQ ANSi today!"),
]
CYAN_SPACES = [(53, 24), (117, 24), (5, 25), (65, 25)] + [(col, 25) for col in range(135, 155)]


def draw_strip(canvas):
    for row in (24, 25):
        for col in range(1, WIDTH + 1):
            canvas.put(col, row, 32, STRIP_BROWN)
    for row, texts in ((24, ROW24), (25, ROW25)):
        for col, text in texts:
            canvas.text(col, row, list(text), STRIP_BROWN)
    for col, row in CYAN_SPACES:
        canvas.put(col, row, 32, STRIP_CYAN)


# --- Writing the ANSI art file -----------------------------------------------------

ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def sgr(attr):
    fg, bg = attr & 15, (attr >> 4) & 7
    bold = "1;" if fg >= 8 else ""
    return f"\x1b[0;{bold}{30 + ANSI_OF_PC[fg & 7]};{40 + ANSI_OF_PC[bg]}m".encode()


def sauce_record(content_size):
    def field(text, size):
        return text.encode("ascii").ljust(size, b" ")
    record = b"SAUCE00" + field("VoRTeQ wide picture", 35) + field("Quillfern", 20) + field("VoRTeQ", 20)
    record += b"19951231" + content_size.to_bytes(4, "little")
    record += bytes([1, 1]) + WIDTH.to_bytes(2, "little") + HEIGHT.to_bytes(2, "little")
    record += bytes(4) + bytes([0, 0]) + b"IBM VGA".ljust(22, b"\0")
    assert len(record) == 128
    return record


def encode(canvas):
    out = bytearray(b"\x1b[0m")
    current = None
    for row in canvas.cells:
        for char, attr in row:
            if attr != current:
                out += sgr(attr)
                current = attr
            out.append(char)
    out += b"\x1b[0m"
    return bytes(out) + b"\x1a" + sauce_record(len(out))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: wide_picture.py OUTPUT.ans")
    rng = random.Random(1995)
    canvas = Canvas()
    draw_sky(canvas, rng)
    draw_sea(canvas, rng)
    draw_pixels(canvas)
    draw_strip(canvas)
    with open(sys.argv[1], "wb") as f:
        f.write(encode(canvas))


if __name__ == "__main__":
    main()
