#!/usr/bin/env python3
"""Writes src/cse/font_builtin_data.cpp: the built-in face of the text renderer, a KVLZ-packed font face
file (the format described at the top of src/cse/font_format.h) that the font draws with when no face file
can be read. The packed bytes stand in one fragment per part of the face, each holding the packed blocks
that start in that part: font_builtin_data_glyphs.inc (the face header, page table and glyph table) and
font_builtin_data_pageN.inc (page N's image); the .cpp includes them in order into one array.

Its characters: printable ASCII, the half-width katakana, every double-byte character of code page 932
(lead bytes 0x81-0x9F and 0xE0-0xEF, decoded with Python's standard 'cp932' codec) and the 33 sign glyphs
at U+E000-U+E020. The glyphs are generated, not drawn: on two 1024 x 1024 DXT1 pages of 16 x 16 cells, a
full-width glyph is a one-pixel frame with the 16 bits of its character code as a 4 x 4 grid of dots, a
half-width glyph (ASCII, half-width katakana) an 8 x 16 frame with the low 8 bits of its code as a 2 x 4
grid; the spaces (U+0020, U+3000) draw nothing. Lit pixels are white, the rest transparent. The cell size is
16 and the advance 8 (half-width) or 16.

Run from the repository root: python3 scripts/gen_builtin_font.py
"""
import struct
import zlib

PAGE = 1024
CELL = 16
PER_ROW = PAGE // CELL
PER_PAGE = PER_ROW * PER_ROW
SIGN_BASE = 0xE000
SIGNS = 33


def characters():
    codes = set(range(0x20, 0x7F)) | set(range(0xFF61, 0xFFA0))
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xF0)):
        for trail in range(0x40, 0x100):
            try:
                text = bytes([lead, trail]).decode('cp932')
            except UnicodeDecodeError:
                continue
            if len(text) == 1:
                codes.add(ord(text))
    codes |= set(range(SIGN_BASE, SIGN_BASE + SIGNS))
    return sorted(codes)


def half_width(code):
    return code < 0x80 or 0xFF61 <= code <= 0xFF9F


def blank(code):
    return code in (0x20, 0x3000)


def draw_glyph(pixels, cx, cy, code):
    width = 8 if half_width(code) else 16
    for i in range(width):
        pixels[cy][cx + i] = pixels[cy + 15][cx + i] = 1
    for i in range(16):
        pixels[cy + i][cx] = pixels[cy + i][cx + width - 1] = 1
    columns, bits = (2, 8) if width == 8 else (4, 16)
    for bit in range(bits):
        if code >> bit & 1:
            x = cx + 2 + (bit % columns) * 3 - (1 if width == 8 and bit % columns else 0)
            y = cy + 2 + (bit // columns) * 3
            for dy in range(2):
                for dx in range(2):
                    pixels[y + dy][x + dx] = 1


def dxt1(pixels):
    # color0 (black) <= color1 (white): three-colour mode, index 1 = white, index 3 = transparent.
    out = bytearray()
    for by in range(0, PAGE, 4):
        for bx in range(0, PAGE, 4):
            bits = 0
            for y in range(4):
                row = pixels[by + y]
                for x in range(4):
                    bits |= (1 if row[bx + x] else 3) << (2 * (y * 4 + x))
            out += struct.pack('<HHI', 0x0000, 0xFFFF, bits)
    return bytes(out)


def dds(payload):
    header = struct.pack('<4sIIIIIII', b'DDS ', 124, 0x81007, PAGE, PAGE, len(payload), 0, 1)
    header += b'\0' * 44
    header += struct.pack('<II4sIIIII', 32, 0x4, b'DXT1', 0, 0, 0, 0, 0)
    header += struct.pack('<IIIII', 0x1000, 0, 0, 0, 0)
    assert len(header) == 128
    return header + payload


def face():
    codes = characters()
    page_count = (len(codes) + PER_PAGE - 1) // PER_PAGE
    pages = [[[0] * PAGE for _ in range(PAGE)] for _ in range(page_count)]
    glyphs = []
    for n, code in enumerate(codes):
        page, slot = divmod(n, PER_PAGE)
        cx, cy = slot % PER_ROW * CELL, slot // PER_ROW * CELL
        advance = 8 if half_width(code) else 16
        if blank(code):
            glyphs.append(struct.pack('<IHHHHHH', code, page, advance, cx, cy, 0, 0))
            continue
        draw_glyph(pages[page], cx, cy, code)
        glyphs.append(struct.pack('<IHHHHHH', code, page, advance, cx, cy, advance, CELL))
    images = [dds(dxt1(p)) for p in pages]
    page_offset = 32
    glyph_offset = page_offset + 16 * page_count
    data_offset = glyph_offset + 16 * len(glyphs)
    table = bytearray()
    blobs = bytearray()
    parts = [('glyphs', 0)]
    for n, image in enumerate(images):
        parts.append(('page%d' % n, data_offset + len(blobs)))
        table += struct.pack('<IIHHI', data_offset + len(blobs), len(image), PAGE, PAGE, 0)
        blobs += image
        while len(blobs) % 4:
            blobs += b'\0'
    total = data_offset + len(blobs)
    header = struct.pack('<IHHIHHHHIII', 0x46544E46, 1, 32, total, CELL, page_count, 0, 0, len(glyphs),
                         page_offset, glyph_offset)
    return header + bytes(table) + b''.join(glyphs) + bytes(blobs), len(glyphs), page_count, parts


def kvlz_v2(data):
    out = bytearray()
    for start in range(0, len(data), 65536):
        piece = data[start:start + 65536]
        co = zlib.compressobj(9, zlib.DEFLATED, 12, 5)
        packed = co.compress(piece) + co.flush()
        size = len(packed) + 5
        out += bytes([(size >> 16) & 0x0F, (size >> 8) & 0xFF, size & 0xFF,
                      ((len(piece) - 1) >> 8) & 0xFF, (len(piece) - 1) & 0xFF])
        out += packed
    total = 16 + len(out)
    return struct.pack('<IBBBBII', 0x5A4C564B, 0, 2, 16, 0, len(data), total) + bytes(out)


def split_blocks(packed, parts):
    """The packed bytes cut at block boundaries: each part takes the blocks whose unpacked bytes start inside
    it (the stream header goes with the first part)."""
    cuts = {name: bytearray() for name, _ in parts}
    cuts[parts[0][0]] += packed[:16]
    pos, unpacked = 16, 0
    while pos < len(packed):
        size = (packed[pos] & 0x0F) << 16 | packed[pos + 1] << 8 | packed[pos + 2]
        length = (packed[pos + 3] << 8 | packed[pos + 4]) + 1
        owner = [name for name, start in parts if start <= unpacked][-1]
        cuts[owner] += packed[pos:pos + size]
        pos += size
        unpacked += length
    return [(name, bytes(cuts[name])) for name, _ in parts]


def main():
    data, glyph_count, page_count, parts = face()
    packed = kvlz_v2(data)
    pieces = split_blocks(packed, parts)
    assert b''.join(bytes_ for _, bytes_ in pieces) == packed
    for name, piece in pieces:
        with open('src/cse/font_builtin_data_%s.inc' % name, 'w') as f:
            f.write('// Generated by scripts/gen_builtin_font.py: the packed blocks of the built-in face that unpack\n')
            f.write('// %s. Do not edit.\n' % ('to the face header, page table and glyph table' if name == 'glyphs'
                                           else 'to the image of ' + name.replace('page', 'page ')))
            for i in range(0, len(piece), 20):
                f.write(','.join('%d' % b for b in piece[i:i + 20]) + ',\n')
    with open('src/cse/font_builtin_data.cpp', 'w') as f:
        f.write('// Generated by scripts/gen_builtin_font.py: the built-in face, a KVLZ-packed font face file of\n')
        f.write('// %d generated glyphs on %d pages. Do not edit.\n' % (glyph_count, page_count))
        f.write('#include <cstdint>\n\n')
        f.write('extern const uint8_t kBuiltinFontFace[];\nextern const uint32_t kBuiltinFontFaceSize;\n\n')
        f.write('// The packed blocks by the part of the face they unpack to, in stream order.\n')
        f.write('const uint8_t kBuiltinFontFace[%d] = {\n' % len(packed))
        for name, _ in pieces:
            f.write('#include "src/cse/font_builtin_data_%s.inc"\n' % name)
        f.write('};\n')
        f.write('const uint32_t kBuiltinFontFaceSize = %d;\n' % len(packed))


if __name__ == '__main__':
    main()
