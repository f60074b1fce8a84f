#!/usr/bin/env python3
"""Writes a small TrueType font with known metrics for the report layout tests.

Units per em 1000, ascender 800, descender -200. Printable ASCII (blank included) is
500 units wide, the CJK ideographs U+4E00..U+9FFF, the CJK punctuation U+3000..U+303F and the
full-width forms U+FF01..U+FF5E are 1000 units wide; .notdef is 1000 units wide.

Usage: make_test_font.py <output.ttf>
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UPEM = 1000
HALF = 500
FULL = 1000


def box(width):
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, 700))
    pen.lineTo((width - 50, 700))
    pen.lineTo((width - 50, 0))
    pen.closePath()
    return pen.glyph()


def empty():
    return TTGlyphPen(None).glyph()


def main(out):
    codes = [(c, HALF) for c in range(0x20, 0x7F)]
    codes += [(c, FULL) for c in range(0x3000, 0x3040)]
    codes += [(c, FULL) for c in range(0xFF01, 0xFF5F)]
    codes += [(c, FULL) for c in range(0x4E00, 0xA000)]

    half_box, full_box = box(HALF), box(FULL)
    order = [".notdef"]
    glyphs = {".notdef": full_box}
    metrics = {".notdef": (FULL, 50)}
    cmap = {}
    for code, width in codes:
        name = "uni%04X" % code
        order.append(name)
        blank = code in (0x20, 0x3000)
        glyphs[name] = empty() if blank else (half_box if width == HALF else full_box)
        metrics[name] = (width, 0 if blank else 50)
        cmap[code] = name

    fb = FontBuilder(UPEM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "VeskTest", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.save(out)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_test_font.py <output.ttf>")
    main(sys.argv[1])
