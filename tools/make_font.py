#!/usr/bin/env python3
"""Build data/font.ftb, the 8x16 bitmap font used for text output.

Reads GNU Unifont in its .hex form and writes a raw 4096-byte font:
256 glyphs in code page 437 order, 16 bytes per glyph, one byte per row,
top row first, bit 7 = leftmost pixel.  Byte 16*c + r is row r of code c.
Codes 0x00, 0x20 and 0xFF (no-break space) are blank.

Usage:
    python3 tools/make_font.py /usr/share/unifont/unifont.hex data/font.ftb

Both arguments are optional and default to the paths shown.
Python 3 standard library only; output depends only on the input file.
"""
import codecs
import sys

DEFAULT_HEX = "/usr/share/unifont/unifont.hex"
DEFAULT_OUT = "data/font.ftb"

# Graphic symbols shown for the control codes 0x01-0x1F in code page 437.
# (The 'cp437' codec maps these bytes to C0 controls, so list them here.)
LOW_SYMBOLS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
HOUSE = "\u2302"  # 0x7F
BLANK = (0x00, 0x20, 0xFF)


def cp437_to_unicode(code):
    if 0x01 <= code <= 0x1F:
        return ord(LOW_SYMBOLS[code - 1])
    if code == 0x7F:
        return ord(HOUSE)
    return ord(codecs.decode(bytes([code]), "cp437"))


def load_hex(path):
    glyphs = {}
    try:
        with open(path, encoding="ascii") as f:
            lines = f.read().splitlines()
    except (OSError, UnicodeDecodeError) as e:
        sys.exit(f"error: cannot read {path}: {e}")
    for lineno, line in enumerate(lines, 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        cp, sep, data = line.partition(":")
        if not sep:
            sys.exit(f"error: {path}:{lineno}: malformed line")
        glyphs.setdefault(int(cp, 16), data)
    return glyphs


def main(argv):
    hex_path = argv[1] if len(argv) > 1 else DEFAULT_HEX
    out_path = argv[2] if len(argv) > 2 else DEFAULT_OUT
    assert len(LOW_SYMBOLS) == 31

    glyphs = load_hex(hex_path)
    font = bytearray()
    for code in range(256):
        if code in BLANK:
            font += bytes(16)
            continue
        cp = cp437_to_unicode(code)
        data = glyphs.get(cp)
        if data is None:
            sys.exit(f"error: no glyph for code 0x{code:02X} (U+{cp:04X}) in {hex_path}")
        if len(data) != 32:
            sys.exit(f"error: glyph for code 0x{code:02X} (U+{cp:04X}) is not 8x16 "
                     f"({len(data)} hex digits) in {hex_path}")
        font += bytes.fromhex(data)

    assert len(font) == 4096
    with open(out_path, "wb") as f:
        f.write(font)
    print(f"wrote {out_path} ({len(font)} bytes)")


if __name__ == "__main__":
    main(sys.argv)
