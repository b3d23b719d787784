#!/usr/bin/python3
"""Builds the suite's 8-bit Tamil fonts from free Unicode Tamil fonts.

For every byte an encoding's table uses, the glyph is what the Unicode font draws for the
letter the byte stands for (shaped with hb-shape); when the shaper answers with several
glyphs, the byte gets a composite glyph of them at their shaped positions. Each byte is
mapped at its Latin-1 code point and at its Windows-1252 code point. Bytes below 0x80
without a Tamil meaning keep Latin glyphs, taken from DejaVu.

The byte meanings come from the engine's tables (font_table.json, printed by
tavel_font_table), never from a copy kept here.
"""
import argparse
import copy
import json
import os
import subprocess
import sys
import tempfile

from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent

HERE = os.path.dirname(os.path.abspath(__file__))

# The vowel sign a byte adds when it is the one unexplained byte of a cell (the grantha
# sign forms, the long-u extension, the aa sign of encodings without a bare aa cell).
SUFFIX_SIGN = {"A": 0x0BBE, "i": 0x0BBF, "I": 0x0BC0, "u": 0x0BC1, "U": 0x0BC2,
               "o": 0x0BBE, "O": 0x0BBE, "Q": 0x0BD7, "q": 0x0BCD}
PREFIX_SIGN = {"e": 0x0BC6, "E": 0x0BC7, "X": 0x0BC8, "o": 0x0BC6, "O": 0x0BC7, "Q": 0x0BC6}
AU_LENGTH_MARK = 0x0BD7
PULLI = 0x0BCD
PREFIX_SIGNS = (0x0BC6, 0x0BC7, 0x0BC8)


def sign_context(sign):
    """A letter that shows `sign` as a glyph of its own: the pulli on க, the vowel signs on
    the grantha ஜ, which most fonts do not fuse with its signs."""
    base = "\u0B95" if sign == PULLI else "\u0B9C"
    return base, base + chr(sign)


def sign_glyph(font, sign, shaped, mapping):
    """The glyph a lone sign byte gets: the form and place the shaper gives the sign beside a
    consonant, so that it joins the consonant byte before (or after) it; the font's nominal
    glyph when the shaper fuses the two."""
    order = font.getGlyphOrder()
    base, text = sign_context(sign)
    (base_parts, base_advance), (parts, _) = shaped[base], shaped[text]
    base_gid = base_parts[0][0] if len(base_parts) == 1 else None
    others = [p for p in parts if p[0] != base_gid]
    if len(parts) != 2 or len(others) != 1:
        return mapping.get(sign), None
    gid, x, y, ax = others[0]
    if sign not in PREFIX_SIGNS:
        x -= base_advance
    if x == 0 and y == 0:
        return order[gid], None
    return f"sign.{sign:04X}", ([(gid, x, y, ax)], ax)
ROUND_XY_TO_GRID = 0x0004


def byte_meanings(cells, warn):
    """byte -> ("text", str) for a whole letter or ("sign", code point) for a lone sign."""
    meaning = {}

    def claim(byte, value, where):
        if byte not in meaning:
            meaning[byte] = value
        elif meaning[byte] != value:
            warn(f"byte {byte:02X} means {meaning[byte]} and {value} ({where})")

    for cell in cells:
        row, col, data, uni = cell["row"], cell["col"], cell["bytes"], cell["unicode"]
        if not uni or len(data) != 1:
            continue
        if row == "^":
            if col in ("a", "q") and data == [0x5E]:
                continue  # the caret itself, standing for the bare-sign key
            sign = AU_LENGTH_MARK if col == "Q" else uni[-1]
            claim(data[0], ("sign", sign), f"^{col}")
        else:
            claim(data[0], ("text", "".join(map(chr, uni))), f"{row}{col}")
    for cell in cells:
        row, col, data, uni = cell["row"], cell["col"], cell["bytes"], cell["unicode"]
        unknown = [i for i, b in enumerate(data) if b not in meaning]
        if not uni or not unknown:
            continue
        if len(unknown) > 1:
            warn(f"cell {row}{col} {data}: bytes {unknown} have no meaning")
            continue
        i = unknown[0]
        sign = PREFIX_SIGN.get(col) if i == 0 and len(data) > 1 else SUFFIX_SIGN.get(col)
        if sign is None:
            warn(f"cell {row}{col} {data}: no sign for byte {data[i]:02X}")
            continue
        claim(data[i], ("sign", sign), f"{row}{col} residual")
    return meaning


def shape_all(hb_shape, font_path, texts):
    """text -> [(glyph id, x, y)], advance, by one hb-shape run over all texts."""
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt", delete=False) as f:
        f.write("\n".join(texts) + "\n")
        name = f.name
    try:
        out = subprocess.run([hb_shape, "-O", "json", "--no-glyph-names", font_path,
                              "--text-file", name], check=True, capture_output=True,
                             text=True).stdout.splitlines()
    finally:
        os.unlink(name)
    if len(out) != len(texts):
        sys.exit(f"hb-shape answered {len(out)} lines for {len(texts)} texts")
    result = {}
    for text, line in zip(texts, out):
        pen, parts = 0, []
        for g in json.loads(line):
            parts.append((g["g"], pen + g["dx"], g["dy"], g["ax"]))
            pen += g["ax"]
        result[text] = (parts, pen)
    return result


def add_latin(font, latin_path, codes, taken):
    """Draws the Latin glyphs of `codes` from the DejaVu font into `font`, scaled."""
    latin = TTFont(latin_path)
    scale = font["head"].unitsPerEm / latin["head"].unitsPerEm
    glyphs = latin.getGlyphSet()
    lcmap = latin.getBestCmap()
    order = font["glyf"].glyphOrder
    added = {}
    for code in codes:
        if code in taken or code not in lcmap:
            continue
        src = lcmap[code]
        name = f"lat.{code:04X}"
        pen = TTGlyphPen(None)
        glyphs[src].draw(TransformPen(pen, (scale, 0, 0, scale, 0, 0)))
        glyph = pen.glyph()
        font["glyf"][name] = glyph
        glyph.recalcBounds(font["glyf"])
        font["hmtx"][name] = (round(latin["hmtx"][src][0] * scale),
                              getattr(glyph, "xMin", 0))
        if name not in order:
            order.append(name)
        added[code] = name
    return added


def composite(font, name, parts, advance):
    order = font["glyf"].glyphOrder
    g = Glyph()
    g.numberOfContours = -1
    g.components = []
    for gid, x, y, _ in parts:
        c = GlyphComponent()
        c.glyphName = order[gid]
        c.x, c.y = x, y
        c.flags = ROUND_XY_TO_GRID
        g.components.append(c)
    font["glyf"][name] = g
    g.recalcBounds(font["glyf"])
    font["hmtx"][name] = (advance, getattr(g, "xMin", 0))
    if name not in order:
        order.append(name)


def set_names(font, family, encoding_name, source_family):
    name = font["name"]
    keep = {0, 5, 7, 8, 9, 11, 12, 13, 14}
    old = {n.nameID: n.toUnicode() for n in name.names if n.platformID == 3}
    name.names = []
    ps = family.replace(" ", "")
    fields = {
        1: family, 2: "Regular", 3: f"Tavel: {family}: {old.get(5, '1.0')}", 4: family,
        6: ps,
        10: (f"{family}: Tamil letters in the {encoding_name} byte arrangement, generated for "
             f"the Tavel suite from {source_family} (OFL 1.1) and DejaVu (Latin letters)."),
    }
    for nid in keep:
        if nid in old:
            fields[nid] = old[nid]
    fields[0] = (old.get(0, "") + "\nLatin letters: Copyright (c) 2003 by Bitstream, Inc.; "
                 "DejaVu changes are in the public domain.")
    for nid, text in sorted(fields.items()):
        name.setName(text, nid, 3, 1, 0x409)


def write_cmap(font, mapping):
    bmp = {c: g for c, g in mapping.items() if c <= 0xFFFF}
    tables = []
    for pid, eid in ((0, 3), (3, 1)):
        t = CmapSubtable.newSubtable(4)
        t.platformID, t.platEncID, t.language = pid, eid, 0
        t.cmap = dict(bmp)
        tables.append(t)
    if any(c > 0xFFFF for c in mapping):
        t = CmapSubtable.newSubtable(12)
        t.platformID, t.platEncID, t.language = 3, 10, 0
        t.cmap = dict(mapping)
        tables.append(t)
    cmap = newTable("cmap")
    cmap.tableVersion = 0
    cmap.tables = tables
    font["cmap"] = cmap


def build_font(entry, design, table, shaped, report):
    font = TTFont(design["tamil"])
    source_family = font["name"].getDebugName(1)
    mapping = dict(font.getBestCmap())
    enc = str(entry["encoding"])
    if enc in table["encodings"]:
        encoding_name = table["encodings"][enc]["name"]
        meanings = table["meanings"][enc]
        cp1252 = table["cp1252"]
        # An 8-bit font is never shaped: its layout tables would only misplace the bytes.
        for tag in ("GSUB", "GPOS", "GDEF"):
            if tag in font:
                del font[tag]
        made = {}
        composites = []
        for byte, (kind, value) in sorted(meanings.items()):
            if kind == "sign":
                glyph, build = sign_glyph(font, value, shaped, mapping)
                if build and glyph not in made.values():
                    composite(font, glyph, *build)
                    made[glyph] = glyph
                if glyph is None:
                    report.append(f"{entry['file']}: no glyph for U+{value:04X} (byte {byte:02X})")
                    continue
            else:
                parts, advance = shaped[value]
                if len(parts) == 1 and parts[0][1] == 0 and parts[0][2] == 0:
                    glyph = font.getGlyphOrder()[parts[0][0]]
                elif value in made:
                    glyph = made[value]
                else:
                    glyph = "tv." + "_".join(f"{ord(ch):04X}" for ch in value)
                    composite(font, glyph, parts, advance)
                    made[value] = glyph
                    composites.append((byte, value))
            mapping[byte] = glyph
            mapping[cp1252[byte]] = glyph
        latin = add_latin(font, design["latin"],
                          [c for c in range(0x20, 0x7F) if c not in meanings], set())
        mapping.update(latin)
        report.append(f"{entry['file']}: {len(meanings)} bytes, {len(composites)} composites: "
                      + " ".join(f"{b:02X}={v}" for b, v in composites))
    else:
        encoding_name = "Unicode Tamil"
        mapping.update(add_latin(font, design["latin"], range(0x20, 0x7F), set(mapping)))
    write_cmap(font, mapping)
    set_names(font, entry["family"], encoding_name, source_family)
    return font


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--table", required=True, help="font_table.json from tavel_font_table")
    ap.add_argument("--families", default=os.path.join(HERE, "families.json"))
    ap.add_argument("--hb-shape", default="hb-shape")
    ap.add_argument("--out", required=True, help="folder for the fonts")
    ap.add_argument("--fpk", help="tavel-fpk program; packs the fonts when given")
    ap.add_argument("--packs", help="folder for the .fpk packs")
    args = ap.parse_args()

    with open(args.table, encoding="utf-8") as f:
        table = json.load(f)
    with open(args.families, encoding="utf-8") as f:
        families = json.load(f)
    warnings = []
    table["meanings"] = {
        enc: byte_meanings(e["cells"], lambda m, enc=enc: warnings.append(f"encoding {enc}: {m}"))
        for enc, e in table["encodings"].items()}
    for w in warnings:
        print("warning:", w, file=sys.stderr)

    texts = {v for m in table["meanings"].values() for kind, v in m.values() if kind == "text"}
    texts.update(t for m in table["meanings"].values() for kind, v in m.values()
                 if kind == "sign" for t in sign_context(v))
    texts = sorted(texts)
    shaped = {name: shape_all(args.hb_shape, d["tamil"], texts)
              for name, d in families["designs"].items()}

    os.makedirs(args.out, exist_ok=True)
    report, manifest = [], []
    for pack in families["packs"]:
        paths = []
        for entry in pack["fonts"]:
            if len(entry["file"]) > 31:
                sys.exit(f"{entry['file']}: font file names hold at most 31 characters")
            font = build_font(entry, families["designs"][entry["design"]], table,
                              shaped[entry["design"]], report)
            path = os.path.join(args.out, entry["file"])
            font.save(path)
            paths.append(path)
            manifest.append({"file": path, "family": entry["family"],
                             "encoding": entry["encoding"]})
        if args.fpk:
            os.makedirs(args.packs, exist_ok=True)
            subprocess.run([args.fpk, "pack", os.path.join(args.packs, pack["file"]),
                            pack["name"], *paths], check=True)
    with open(os.path.join(args.out, "fonts.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1)
    with open(os.path.join(args.out, "fonts.txt"), "w", encoding="utf-8") as f:
        f.writelines(f"{m['encoding']} {m['file']} {m['family']}\n" for m in manifest)
    with open(os.path.join(args.out, "composites.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(report) + "\n")
    return 1 if warnings else 0


if __name__ == "__main__":
    sys.exit(main())
