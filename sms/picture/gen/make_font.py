#!/usr/bin/python3
"""Builds the SMS picture font (glyphs.inc) from a Unicode Tamil font.

Latin letters, digits and punctuation are drawn by hand below. Each Tamil byte of the
Tavel encoding is rendered from what it stands for, squeezed into the fixed width of its
code and nine rows (body rows 1-6 with the base line under row 6, the part above the body
in row 0, the part below in rows 7-8), then any hand corrections in FIXES replace the
generated rows.

Needs python3-pil (with libraqm0 for Tamil shaping) and fonts-lohit-taml:
    /usr/bin/python3 sms/picture/gen/make_font.py > sms/picture/glyphs.inc
"""
import sys
from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/lohit-tamil/Lohit-Tamil.ttf"
SIZE = 160
THRESHOLD = 0.38
# Dots and tails outside the body are small; they need less ink to count.
EDGE_THRESHOLD = 0.15

WIDTHS = """
3 1 3 7 5 7 5 1 2 2 5 5 2 4 2 4
3 1 3 3 3 3 3 3 3 3 1 2 3 3 3 3
4 3 3 3 3 3 3 3 3 1 3 4 3 5 5 3
3 4 3 3 3 3 3 5 3 3 3 2 4 2 3 4
2 3 3 3 3 3 3 3 3 1 2 3 1 5 3 3
3 3 3 3 2 3 3 5 3 3 3 3 1 3 4 0
7 7 9 7 7 6 10 5 5 5 6 6 5 6 6 7
8 4 4 3 4 4 4 5 9 6 6 6 5 5 7 6
0 7 5 5 5 5 5 5 5 5 5 12 12 14 13 12
6 6 7 8 6 5 5 0 7 5 4 4 5 4 5 4
5 5 6 7 7 5 6 6 8 6 7 6 4 4 5 7
7 4 6 6 6 8 6 6 6 6 6 7 6 5 5 6
7 7 5 7 7 8 7 7 7 5 5 5 7 5 8 8
10 9 8 5 5 8 8 7 7 9 9 11 11 8 4 6
"""
WIDTH = [0] * 32 + [int(w) for w in WIDTHS.split()]
PRE = {0x92: -3, 0x93: -3, 0x94: -1, 0x95: 1, 0x96: -2}

# Hand-drawn glyphs: (first row, rows...). Capitals and digits fill rows 1-6, small
# letters rows 2-6 with ascenders from row 0 and descenders down to row 8.
LATIN = {
    '!': (1, "#", "#", "#", "#", " ", "#"),
    '"': (1, "# #", "# #"),
    '#': (1, "  # #  ", "#######", "  # #  ", "  # #  ", "#######", "  # #  "),
    '$': (0, "  #  ", " ####", "# #  ", " ### ", "  # #", "#### ", "  #  "),
    '%': (1, "##   # ", "##  #  ", "   #   ", "  #    ", " #  ## ", "#   ## "),
    '&': (1, " ##  ", "#  # ", " ##  ", "# # #", "#  # ", " ## #"),
    "'": (1, "#", "#"),
    '(': (1, " #", "# ", "# ", "# ", "# ", "# ", " #"),
    ')': (1, "# ", " #", " #", " #", " #", " #", "# "),
    '*': (1, "  #  ", "# # #", " ### ", "# # #", "  #  "),
    '+': (2, "  #  ", "  #  ", "#####", "  #  ", "  #  "),
    ',': (5, " #", " #", "# "),
    '-': (4, "####",),
    '.': (5, "##", "##"),
    '/': (1, "   #", "   #", "  # ", " #  ", "#   ", "#   "),
    '0': (1, "###", "# #", "# #", "# #", "# #", "###"),
    '1': (1, "#", "#", "#", "#", "#", "#"),
    '2': (1, "## ", "  #", "  #", " # ", "#  ", "###"),
    '3': (1, "## ", "  #", " # ", "  #", "  #", "## "),
    '4': (1, "# #", "# #", "###", "  #", "  #", "  #"),
    '5': (1, "###", "#  ", "## ", "  #", "  #", "## "),
    '6': (1, " ##", "#  ", "## ", "# #", "# #", " # "),
    '7': (1, "###", "  #", "  #", " # ", " # ", " # "),
    '8': (1, " # ", "# #", " # ", "# #", "# #", " # "),
    '9': (1, " # ", "# #", "# #", " ##", "  #", "## "),
    ':': (3, "#", " ", " ", "#"),
    ';': (3, " #", "  ", "  ", " #", "# "),
    '<': (2, "  #", " # ", "#  ", " # ", "  #"),
    '=': (3, "###", "   ", "###"),
    '>': (2, "#  ", " # ", "  #", " # ", "#  "),
    '?': (1, "## ", "  #", " # ", " # ", "   ", " # "),
    '@': (1, " ## ", "#  #", "# ##", "# ##", "#   ", " ###"),
    'A': (1, " # ", "# #", "# #", "###", "# #", "# #"),
    'B': (1, "## ", "# #", "## ", "# #", "# #", "## "),
    'C': (1, " ##", "#  ", "#  ", "#  ", "#  ", " ##"),
    'D': (1, "## ", "# #", "# #", "# #", "# #", "## "),
    'E': (1, "###", "#  ", "## ", "#  ", "#  ", "###"),
    'F': (1, "###", "#  ", "## ", "#  ", "#  ", "#  "),
    'G': (1, " ##", "#  ", "#  ", "# #", "# #", " ##"),
    'H': (1, "# #", "# #", "###", "# #", "# #", "# #"),
    'I': (1, "#", "#", "#", "#", "#", "#"),
    'J': (1, "  #", "  #", "  #", "  #", "# #", " # "),
    'K': (1, "#  #", "# # ", "##  ", "# # ", "#  #", "#  #"),
    'L': (1, "#  ", "#  ", "#  ", "#  ", "#  ", "###"),
    'M': (1, "#   #", "## ##", "# # #", "#   #", "#   #", "#   #"),
    'N': (1, "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"),
    'O': (1, " # ", "# #", "# #", "# #", "# #", " # "),
    'P': (1, "## ", "# #", "# #", "## ", "#  ", "#  "),
    'Q': (1, " ## ", "#  #", "#  #", "#  #", "# # ", " # #"),
    'R': (1, "## ", "# #", "# #", "## ", "# #", "# #"),
    'S': (1, " ##", "#  ", " # ", "  #", "  #", "## "),
    'T': (1, "###", " # ", " # ", " # ", " # ", " # "),
    'U': (1, "# #", "# #", "# #", "# #", "# #", "###"),
    'V': (1, "# #", "# #", "# #", "# #", "# #", " # "),
    'W': (1, "#   #", "#   #", "#   #", "# # #", "## ##", "#   #"),
    'X': (1, "# #", "# #", " # ", " # ", "# #", "# #"),
    'Y': (1, "# #", "# #", " # ", " # ", " # ", " # "),
    'Z': (1, "###", "  #", " # ", " # ", "#  ", "###"),
    '[': (1, "##", "# ", "# ", "# ", "# ", "# ", "##"),
    '\\': (1, "#   ", "#   ", " #  ", "  # ", "   #", "   #"),
    ']': (1, "##", " #", " #", " #", " #", " #", "##"),
    '^': (1, " # ", "# #"),
    '_': (7, "####",),
    '`': (1, "# ", " #"),
    'a': (2, "## ", "  #", " ##", "# #", " ##"),
    'b': (0, "#  ", "#  ", "## ", "# #", "# #", "# #", "## "),
    'c': (2, " ##", "#  ", "#  ", "#  ", " ##"),
    'd': (0, "  #", "  #", " ##", "# #", "# #", "# #", " ##"),
    'e': (2, " # ", "# #", "###", "#  ", " ##"),
    'f': (0, " ##", "#  ", "## ", "#  ", "#  ", "#  ", "#  "),
    'g': (2, " ##", "# #", "# #", "# #", " ##", "  #", "## "),
    'h': (0, "#  ", "#  ", "## ", "# #", "# #", "# #", "# #"),
    'i': (0, "#", " ", "#", "#", "#", "#", "#"),
    'j': (0, " #", "  ", " #", " #", " #", " #", " #", " #", "# "),
    'k': (0, "#  ", "#  ", "# #", "# #", "## ", "# #", "# #"),
    'l': (0, "#", "#", "#", "#", "#", "#", "#"),
    'm': (2, "#### ", "# # #", "# # #", "# # #", "# # #"),
    'n': (2, "## ", "# #", "# #", "# #", "# #"),
    'o': (2, " # ", "# #", "# #", "# #", " # "),
    'p': (2, "## ", "# #", "# #", "# #", "## ", "#  ", "#  "),
    'q': (2, " ##", "# #", "# #", "# #", " ##", "  #", "  #"),
    'r': (2, "# #", "## ", "#  ", "#  ", "#  "),
    's': (2, " ##", "#  ", " # ", "  #", "## "),
    't': (1, "# ", "##", "# ", "# ", "# ", " #"),
    'u': (2, "# #", "# #", "# #", "# #", " ##"),
    'v': (2, "# #", "# #", "# #", "# #", " # "),
    'w': (2, "#   #", "#   #", "# # #", "# # #", " # # "),
    'x': (2, "# #", "# #", " # ", "# #", "# #"),
    'y': (2, "# #", "# #", "# #", "# #", " ##", "  #", "## "),
    'z': (2, "###", "  #", " # ", "#  ", "###"),
    '{': (1, " ##", " # ", " # ", "#  ", " # ", " # ", " ##"),
    '|': (0, "#", "#", "#", "#", "#", "#", "#", "#", "#"),
    '}': (1, "## ", " # ", " # ", "  #", " # ", " # ", "## "),
    '~': (3, " # #", "# # "),
}

# What each Tamil byte of the Tavel encoding stands for (from the engine's letter tables).
TAMIL_BASE = {
    'k': 'க', 'c': 'ச', 'd': 'ட', 't': 'த', 'p': 'ப', 'R': 'ற', 'y': 'ய', 'r': 'ர',
    'l': 'ல', 'v': 'வ', 'z': 'ழ', 'L': 'ள', 'g': 'ங', 'G': 'ஞ', 'N': 'ண', 'w': 'ந',
    'm': 'ம', 'n': 'ன', 'j': 'ஜ', 's': 'ஷ', 'S': 'ஸ', 'h': 'ஹ', 'x': 'க்ஷ',
}
TAVEL_LETTERS = """
k 8D 8E 8F 90 98 99
c 9C 9D 9E 9F A1 A2
d A5 A6 A7 A8 A9 AA
t B0 B1 B2 B3 -- B4
p BA BB BC BD BE BF
R E9 EA EB EC -- ED
y C6 C7 C8 C9 CA CB
r CC CD CE CF D0 D1
l D2 D3 D4 D5 -- D6
v D7 D8 D9 DA DB DC
z DD DE DF E0 E1 E2
L E3 E4 E5 E6 E7 E8
g 9A -- -- -- -- 9B
G A3 -- -- -- -- A4
N AB AC AD AE -- AF
w B5 B6 FF B8 -- B9
m C0 C1 C2 C3 C4 C5
n EE EF F0 F1 -- F2
j F3 -- -- -- -- F4
s F5 -- -- -- -- F6
S F7 -- -- -- -- F8
h F9 -- -- -- -- FA
x FB -- -- -- -- FC
"""
SIGNS = ['', '\u0bbf', '\u0bc0', '\u0bc1', '\u0bc2', '\u0bcd']


def tamil_texts():
    t = {}
    for line in TAVEL_LETTERS.split('\n'):
        p = line.split()
        if not p:
            continue
        for sign, code in zip(SIGNS, p[1:]):
            if code != '--':
                t[int(code, 16)] = TAMIL_BASE[p[0]] + sign
    for i, v in enumerate('அஆஇஈஉஊஎஏஐஒஓ'):
        t[0x81 + i] = v
    t[0x8C] = 'ஃ'
    t[0xFD] = 'ஸ்ரீ'
    return t


# Vowel signs standing alone: drawn from the sign's own glyph (no shaping, so no
# placeholder circle).
SIGN_BYTES = {0x80: '\u0bc8', 0x91: '\u0bbe', 0x92: '\u0bbf', 0x93: '\u0bc0',
              0x94: '\u0bc1', 0x95: '\u0bc2', 0x97: '\u0bc6', 0xFE: '\u0bc7'}


def render(text, basic=False):
    layout = ImageFont.Layout.BASIC if basic else ImageFont.Layout.RAQM
    font = ImageFont.truetype(FONT, SIZE, layout_engine=layout)
    img = Image.new('L', (SIZE * 6, SIZE * 3), 0)
    ImageDraw.Draw(img).text((SIZE * 2, SIZE), text, font=font, fill=255)
    return img


def ink_box(img):
    return img.getbbox()


_ref = ink_box(render('க'))
BODY_TOP, BASELINE = _ref[1], _ref[3]


def squeeze(img, width, box=None):
    """Samples the ink of img into width columns and nine rows."""
    box = box or ink_box(img)
    if box is None or width == 0:
        return [''] * 9
    x0, y0, x1, y1 = box
    px = img.load()
    tol = (BASELINE - BODY_TOP) // 12
    bands = []  # (row, top, bottom) in source pixels
    if y0 < BODY_TOP - tol:
        bands.append((0, y0, BODY_TOP))
    body = (BASELINE - BODY_TOP) / 6.0
    for r in range(6):
        bands.append((1 + r, BODY_TOP + r * body, BODY_TOP + (r + 1) * body))
    if y1 > BASELINE + tol:
        below = (y1 - BASELINE) / 2.0
        bands.append((7, BASELINE, BASELINE + below))
        bands.append((8, BASELINE + below, y1))
    rows = [[' '] * width for _ in range(9)]
    cw = (x1 - x0) / width
    for row, top, bottom in bands:
        for c in range(width):
            left, right = x0 + c * cw, x0 + (c + 1) * cw
            n = hit = 0
            for y in range(int(top), max(int(top) + 1, int(bottom))):
                for x in range(int(left), max(int(left) + 1, int(right))):
                    n += 1
                    hit += px[x, y] > 127
            if n and hit / n >= (THRESHOLD if 1 <= row <= 6 else EDGE_THRESHOLD):
                rows[row][c] = '#'
    return [''.join(r) for r in rows]


def tail_glyph(width):
    """The long-u tail joined to some letters: what 'தூ' has beyond 'து'."""
    full, short = render('தூ'), render('து')
    fb, sb = ink_box(full), ink_box(short)
    return squeeze(full, width, (sb[2] - (sb[2] - sb[0]) // 5, fb[1], fb[2], fb[3]))


def latin(ch, width):
    first, *rows = LATIN[ch]
    out = [' ' * width] * 9
    for i, r in enumerate(rows):
        assert len(r) == width, (ch, r, width)
        out[first + i] = r
    return out


def main():
    tamil = tamil_texts()
    fixes = {}
    try:
        import importlib.util, os
        path = os.path.join(os.path.dirname(__file__), 'fixes.py')
        if os.path.exists(path):
            found = importlib.util.spec_from_file_location('fixes', path)
            mod = importlib.util.module_from_spec(found)
            found.loader.exec_module(mod)
            fixes = mod.FIXES
    except ImportError:
        pass
    print('// Generated by sms/picture/gen/make_font.py; hand corrections live in gen/fixes.py.')
    print('// {width, pre, post, {rows 0..9}} for codes 0..255.')
    for code in range(256):
        w = WIDTH[code]
        pre = PRE.get(code, 0)
        post = 0 if code < 33 or w == 0 and code in (0x7F, 0xA0, 0xB7) and False else 1
        if code < 32:
            w, post = 0, 0
        if code == 0x20:
            post = 0
        rows = [''] * 9
        if code in fixes:
            rows = list(fixes[code])
        elif 0x21 <= code < 0x7F:
            rows = latin(chr(code), w)
        elif code in SIGN_BYTES:
            rows = squeeze(render(SIGN_BYTES[code], basic=True), w)
        elif code == 0x96:
            rows = tail_glyph(w)
        elif code in tamil:
            rows = squeeze(render(tamil[code]), w)
        rows = [r.ljust(w)[:w] if w else '' for r in rows] + ['']
        body = ', '.join('"%s"' % r for r in rows)
        print('{%d, %d, %d, {%s}},  // 0x%02X' % (w, pre, post, body, code))


if __name__ == '__main__':
    sys.exit(main())
