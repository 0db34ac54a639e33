#!/usr/bin/env python3
"""Writes the code tables of tesmir::CodeUtils as a C++ source file.

The mappings come from Python's standard codecs, so nobody types a table:
  shift_jisx0213  Shift-JIS to Unicode, the JIS X 0213:2000 edition;
  euc_jp          the JIS X 0212 kanji rows (after the 0x8F prefix);
  cp932           the three CP932 extension ranges and the half-width kana.
On top of the codecs the library applies its own rules (below): characters the
text layer cannot show as one UCS-2 unit become U+30FB, ten row-1 symbols
follow CP932 and ASCII, and the inverse table gets a few extra units.

Usage: make_code_tables.py <output.cpp>
"""

import os
import sys
import unicodedata

LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))
MIDDLE_DOT = 0x30FB

# BMP code points the font layer has no glyph for: characters mapped to one of
# these show as the katakana middle dot instead.
NO_GLYPH_RANGES = [
    (0x2047, 0x2047), (0x2051, 0x2051), (0x23BE, 0x23CC), (0x23CE, 0x23CE),
    (0x24EB, 0x24FE), (0x2616, 0x2617), (0x2934, 0x2935), (0x2985, 0x2986),
    (0x29BF, 0x29BF), (0x29FA, 0x29FB), (0x303B, 0x303D), (0x3095, 0x3096),
    (0x309F, 0x30A0), (0x30FF, 0x30FF), (0x31F0, 0x31FF), (0x3251, 0x325F),
    (0x32B1, 0x32BF), (0x69EA, 0x69EA), (0x9B2D, 0x9B2D), (0xFA30, 0xFA6A),
    (0xFE45, 0xFE46),
]
# The two ideographs of the list above are named by the code that carries them.
NO_GLYPH_CODES = {0x69EA: 0xEBA2, 0x9B2D: 0xEFBD}

# Row-1 symbols that follow CP932 and plain ASCII instead of JIS X 0213.
ROW1_OVERRIDES = {
    0x815F: 0xFF3C, 0x8160: 0xFF5E, 0x8161: 0x2225, 0x817C: 0xFF0D,
    0x8191: 0xFFE0, 0x8192: 0xFFE1, 0x81CA: 0xFFE2, 0x81AD: 0x0027,
    0x81AE: 0x0022, 0x81AF: 0x002D,
}

# Units the inverse table maps besides the exact inverse (these win).
INVERSE_EXTRAS = dict(
    [(u, u) for u in range(0x01, 0x80)]
    + [(0x0080, 0x80), (0x00A2, 0x8191), (0x00A3, 0x8192), (0x00A5, 0x5C),
       (0x00AC, 0x81CA), (0x00B5, 0x83CA), (0x2211, 0x83B0),
       (0xF8F0, 0xA0), (0xF8F1, 0xFD), (0xF8F2, 0xFE), (0xF8F3, 0xFF)]
    + [(0xFF61 + i, 0xA1 + i) for i in range(0x3F)])

# Half-width kana have no wi, we and vu-wa forms: i and e with the voiced mark
# stand for the voiced wi and we, and wa with either mark for the voiced wa.
VOICED_EXTRA = {0xB2: 0x8493, 0xB4: 0x8494}
SEMI_VOICED_EXTRA = {0xDC: 0x8492}

CP932_RANGES = [  # (name, first code, last code)
    ("tb_cp932_win", 0x8790, 0x879C),
    ("tb_cp932_nec", 0xED40, 0xEEFC),
    ("tb_cp932_ibm", 0xFA40, 0xFC4B),
]


def decode(data, codec):
    try:
        return data.decode(codec)
    except UnicodeDecodeError:
        return None


def no_glyph(u):
    return any(a <= u <= b for a, b in NO_GLYPH_RANGES)


def sjis_to_unicode():
    """The Shift-JIS double-byte table, and the first code of every text the
    codec gives (single characters and sequences alike)."""
    table = {}
    codec_codes = {}
    for lead in LEADS:
        for trail in TRAILS:
            code = lead << 8 | trail
            text = decode(bytes([lead, trail]), "shift_jisx0213")
            if text is None:
                table[code] = 0
                continue
            codec_codes.setdefault(text, code)
            if len(text) != 1 or ord(text) > 0xFFFF:
                table[code] = MIDDLE_DOT
            elif no_glyph(ord(text)):
                named = NO_GLYPH_CODES.get(ord(text))
                assert named is None or named == code, hex(code)
                table[code] = MIDDLE_DOT
            else:
                table[code] = ord(text)
    for code, unit in ROW1_OVERRIDES.items():
        assert table[code] != 0, hex(code)
        table[code] = unit
    return table, codec_codes


def unicode_to_sjis(forward):
    inverse = {}
    for code in sorted(forward):
        unit = forward[code]
        if unit != 0:
            inverse.setdefault(unit, code)
    inverse.update(INVERSE_EXTRAS)
    return inverse


def x0212_to_sjis(inverse):
    table = []
    for row in range(0x30, 0x6E):
        for cell in range(0x21, 0x7F):
            text = decode(bytes([0x8F, row | 0x80, cell | 0x80]), "euc_jp")
            code = inverse.get(ord(text), 0) if text and len(text) == 1 else 0
            table.append(code if code > 0xFF else 0)
    return table


def half_width_kana(codec_codes):
    """The full-width, voiced and semi-voiced tables of 0xA1-0xDF."""
    fullwidth_codes = {}
    for lead in LEADS:
        for trail in TRAILS:
            text = decode(bytes([lead, trail]), "cp932")
            if text is not None:
                fullwidth_codes.setdefault(text, lead << 8 | trail)

    def code_of(text):
        if text in fullwidth_codes:
            return fullwidth_codes[text]
        return codec_codes.get(text, 0)

    kha, kba, kpa = [], [], []
    for byte in range(0xA1, 0xE0):
        full = unicodedata.normalize("NFKC", decode(bytes([byte]), "cp932"))
        if unicodedata.combining(full):
            # The sound marks stand alone in full width as spacing marks.
            full = next(t for t in fullwidth_codes
                        if unicodedata.normalize("NFKC", t) == " " + full)
        kha.append(code_of(full))
        for table, mark in ((kba, "\u3099"), (kpa, "\u309A")):
            pair = unicodedata.normalize("NFC", full + mark)
            table.append(code_of(pair) if unicodedata.category(full) == "Lo" else 0)
    for table, extras in ((kba, VOICED_EXTRA), (kpa, SEMI_VOICED_EXTRA)):
        for byte, code in extras.items():
            assert table[byte - 0xA1] == 0, hex(byte)
            table[byte - 0xA1] = code
    assert all(kha) and len(kha) == 63
    return kha, kba, kpa


def cp932_tables(inverse, codec_codes):
    """Each CP932 code's Shift-JIS code: through the library's own inverse
    first, then the plain JIS X 0213 code of the character (for the symbols
    the row-1 overrides took out of the inverse), then the code of its
    compatibility twin (the compatibility ideographs, the broken bar)."""
    tables = []
    for name, first, last in CP932_RANGES:
        entries = []
        for code in range(first, last + 1):
            lead, trail = code >> 8, code & 0xFF
            if trail not in TRAILS:
                continue
            text = decode(bytes([lead, trail]), "cp932")
            mapped = 0
            if text is not None:
                twin = unicodedata.normalize("NFKC", text)
                mapped = (inverse.get(ord(text), 0) or codec_codes.get(text, 0)
                          or (inverse.get(ord(twin), 0) if len(twin) == 1 else 0))
            entries.append(mapped)
        tables.append((name, entries))
    return tables


def c_array(name, values, ctype="unsigned short"):
    lines = [f"const {ctype} {name}[] = {{"]
    for i in range(0, len(values), 12):
        lines.append("    " + " ".join(f"0x{v:04X}," for v in values[i:i + 12]))
    lines.append("};")
    return "\n".join(lines)


def main():
    forward, codec_codes = sjis_to_unicode()
    inverse = unicode_to_sjis(forward)
    kha, kba, kpa = half_width_kana(codec_codes)
    out = [
        "// Generated at build time by make_code_tables.py from Python "
        f"{sys.version.split()[0]}'s codecs; do not edit.",
        '#include "engine/text/tesmir/CodeTables.h"',
        "",
        "namespace tesmir::tables {",
        "",
        c_array("tb_sjis_to_unicode", [forward[l << 8 | t] for l in LEADS for t in TRAILS]),
        "",
    ]
    pages = []
    for page in range(256):
        values = [inverse.get(page << 8 | low, 0) for low in range(256)]
        if any(values):
            out.append(c_array(f"page_{page:02X}", values, "static unsigned short"))
            out.append("")
            pages.append(f"page_{page:02X}")
        else:
            pages.append("nullptr")
    out.append("const unsigned short* const tb_unicode_to_sjis[] = {")
    for i in range(0, 256, 8):
        out.append("    " + " ".join(p + "," for p in pages[i:i + 8]))
    out.append("};")
    out.append("")
    out.append(c_array("tb_x0212_to_sjis", x0212_to_sjis(inverse)))
    out.append("")
    for name, values in (("tb_x0201_kha", kha), ("tb_x0201_kba", kba), ("tb_x0201_kpa", kpa)):
        out.append(c_array(name, values))
        out.append("")
    for name, values in cp932_tables(inverse, codec_codes):
        out.append(c_array(name, values))
        out.append("")
    out.append("}  // namespace tesmir::tables")
    # Written beside the target and renamed, so a failed run leaves no
    # half-written source that the build could take for up to date.
    partial = sys.argv[1] + ".partial"
    with open(partial, "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")
    os.replace(partial, sys.argv[1])


if __name__ == "__main__":
    main()
