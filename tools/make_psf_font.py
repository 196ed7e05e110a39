#!/usr/bin/env python3
"""Build data/font8x8.ftb and data/font8x14.ftb, the 8x8 and 8x14 fonts.

Reads a console font in PSF form (version 1 or 2, gzipped or not) with a
Unicode table, as the Debian package console-setup-linux installs them in
/usr/share/consolefonts, and writes a raw font of the same kind as
data/font.ftb: 256 glyphs in code page 437 order, HEIGHT bytes per glyph,
one byte per row, top row first, bit 7 = leftmost pixel.  Byte HEIGHT*c + r
is row r of code c.  Codes 0x00, 0x20 and 0xFF are blank.

A code page 437 character that the console font has no glyph for is taken
from the 8x16 font (data/font.ftb): for 14 rows its rows 1 to 14, for 8 rows
its rows 6 to 13 (the rows those few symbols use).

Usage:
    python3 tools/make_psf_font.py FONT.psf.gz FONT8x16.ftb OUT.ftb
    python3 tools/make_psf_font.py   (both fonts from the default paths)

Python 3 standard library only; output depends only on the input files.
"""
import gzip
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_font import BLANK, cp437_to_unicode  # noqa: E402

CONSOLE_FONTS = "/usr/share/consolefonts"
DEFAULTS = (("Uni2-VGA8.psf.gz", "data/font8x8.ftb"), ("Uni2-VGA14.psf.gz", "data/font8x14.ftb"))
# The rows of an 8x16 glyph that stand in for a missing one, by height.
FALLBACK_ROWS = {8: range(6, 14), 14: range(1, 15)}


def read_psf(path):
    """Returns (height, glyphs, {code point: glyph index}) of an 8-wide PSF font."""
    try:
        with open(path, "rb") as f:
            data = f.read()
        if data[:2] == b"\x1f\x8b":
            data = gzip.decompress(data)
    except OSError as e:
        sys.exit(f"error: cannot read {path}: {e}")
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count, size, start = (512 if mode & 1 else 256), height, 4
        if not mode & 2:
            sys.exit(f"error: {path} has no Unicode table")
        table = unicode_table(data, start + count * size, count, 2)
    elif data[:4] == b"\x72\xb5\x4a\x86":
        _, _, start, flags, count, size, height, width = struct.unpack("<8I", data[:32])
        if width != 8 or size != height:
            sys.exit(f"error: {path} is {width} pixels wide, not 8")
        if not flags & 1:
            sys.exit(f"error: {path} has no Unicode table")
        table = unicode_table(data, start + count * size, count, 0)
    else:
        sys.exit(f"error: {path} is not a PSF font")
    glyphs = [data[start + size * i:start + size * (i + 1)] for i in range(count)]
    return height, glyphs, table


def unicode_table(data, offset, count, version):
    """The first glyph that lists each code point; sequences are skipped."""
    table = {}
    if version == 2:  # PSF1: 16-bit code points, FFFE starts sequences, FFFF ends a glyph
        for index in range(count):
            in_sequence = False
            while True:
                (u,) = struct.unpack_from("<H", data, offset)
                offset += 2
                if u == 0xFFFF:
                    break
                if u == 0xFFFE:
                    in_sequence = True
                elif not in_sequence:
                    table.setdefault(u, index)
        return table
    text = data[offset:]  # PSF2: UTF-8, FE starts sequences, FF ends a glyph
    for index, entry in enumerate(text.split(b"\xff")[:count]):
        for u in entry.split(b"\xfe")[0].decode("utf-8"):
            table.setdefault(ord(u), index)
    return table


def convert(psf_path, font16_path, out_path):
    height, glyphs, table = read_psf(psf_path)
    if height not in FALLBACK_ROWS:
        sys.exit(f"error: {psf_path} is 8x{height}; only 8x8 and 8x14 are made")
    with open(font16_path, "rb") as f:
        font16 = f.read()
    if len(font16) != 4096:
        sys.exit(f"error: {font16_path} is not a 4096-byte 8x16 font")
    font, taken = bytearray(), []
    for code in range(256):
        if code in BLANK:
            font += bytes(height)
        elif cp437_to_unicode(code) in table:
            font += glyphs[table[cp437_to_unicode(code)]]
        else:
            font += bytes(font16[16 * code + r] for r in FALLBACK_ROWS[height])
            taken.append(f"0x{code:02X}")
    assert len(font) == 256 * height
    with open(out_path, "wb") as f:
        f.write(font)
    print(f"wrote {out_path} ({len(font)} bytes; from the 8x16 font: {' '.join(taken) or 'none'})")


def main(argv):
    if len(argv) == 4:
        convert(argv[1], argv[2], argv[3])
        return
    if len(argv) != 1:
        sys.exit(__doc__)
    for psf, out in DEFAULTS:
        convert(os.path.join(CONSOLE_FONTS, psf), "data/font.ftb", out)


if __name__ == "__main__":
    main(sys.argv)
