#!/usr/bin/env python3
"""Writes the binary files that Mirelo.rc compiles into the module's resources.

    Mirelo.bmp            bitmap 32501: 16 x 16, 4 bits per pixel, six colours
    Mirelo.ico            icon group 1: one 32 x 32 icon as a 256-colour and a 32-bit image
    Mirelo-Vorlage.qbm    the template library part (1184 bytes)
    Mirelo-Vorlage.rcdata FILE 32500: the part's 32-bit length, then the part itself

The files are committed, so a build never runs this script. Run it after changing a
picture or the template:

    mirelo/resources/make_assets.py [--preview DIR]

--preview also writes enlarged PNG copies of the pictures to DIR for a look.
"""

import argparse
import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent

# The six colours of the pictures, in palette order; one letter each in the drawings.
PALETTE = [
    ("K", 0x000000),  # black
    ("W", 0xFFFFFF),  # white
    ("S", 0xC0C0C0),  # silver
    ("O", 0xFF7200),  # orange
    ("B", 0x954300),  # brown
    ("G", 0x808080),  # grey
]
COLOUR_INDEX = {letter: i for i, (letter, _) in enumerate(PALETTE)}
TRANSPARENT = "."  # icons only

# A white sheet in a black frame with a grey shadow, a brown and orange block on it,
# and a black arrow that points down into the sheet. Silver is the bitmap's background.
BITMAP = """
SSSSSSSKKSSSSSSS
SSSSSSSKKSSSSSSS
SSSSSKKKKKKSSSSS
SKKKKKKKKKKKKKKS
SKWWWWWKKWWWWWKG
SKWWWWWWWWWWWWKG
SKWWWWKKKKKKWWKG
SKWWWKOOOOOKWWKG
SKWWKKKKKKBKWWKG
SKWWKBBBBKBKWWKG
SKWWKBBBBKBKWWKG
SKWWKBBBBKBKWWKG
SKWWKKKKKKKWWWKG
SKWWWWWWWWWWWWKG
SKKKKKKKKKKKKKKG
SSGGGGGGGGGGGGGG
"""

# The file's icon: the same sheet, block and arrow drawn for 32 x 32, the arrow in orange,
# on a transparent background.
ICON = """
.............KKKKKK.............
.............KOOOOK.............
.............KOOOOK.............
.............KOOOOK.............
.............KOOOOK.............
.........KKKKKOOOOKKKKK.........
..........KOOOOOOOOOOK..........
..KKKKKKKKKKOOOOOOOOKKKKKKKKKK..
..KWWWWWWWWWKOOOOOOKWWWWWWWWWKG.
..KWWWWWWWWWWKOOOOKWWWWWWWWWWKGG
..KWWWWWWWWWWWKOOKWWWWWWWWWWWKGG
..KWWWWWWWWWWWWKKWWWWWWWWWWWWKGG
..KWWWWWWWWWWWWWWWWWWWWWWWWWWKGG
..KWWWWWWWWWWWWWWWWWWWWWWWWWWKGG
..KWWWWWWWWKKKKKKKKKKWWWWWWWWKGG
..KWWWWWWWKOOOOOOOOOKKWWWWWWWKGG
..KWWWWWWKOOOOOOOOOKBKWWWWWWWKGG
..KWWWWWKOOOOOOOOOKBBKWWWWWWWKGG
..KWWWWKKKKKKKKKKKBBBKWWWWWWWKGG
..KWWWWKBBBBBBBBBKBBBKWWWWWWWKGG
..KWWWWKBBBBBBBBBKBBBKWWWWWWWKGG
..KWWWWKBBBBBBBBBKBBBKWWWWWWWKGG
..KWWWWKBBBBBBBBBKBBBKWWWWWWWKGG
..KWWWWKBBBBBBBBBKBBKWWWWWWWWKGG
..KWWWWKBBBBBBBBBKBKWWWWWWWWWKGG
..KWWWWKBBBBBBBBBKKWWWWWWWWWWKGG
..KWWWWKKKKKKKKKKKWWWWWWWWWWWKGG
..KWWWWWWWWWWWWWWWWWWWWWWWWWWKGG
..KWWWWWWWWWWWWWWWWWWWWWWWWWWKGG
..KKKKKKKKKKKKKKKKKKKKKKKKKKKKGG
...GGGGGGGGGGGGGGGGGGGGGGGGGGGGG
....GGGGGGGGGGGGGGGGGGGGGGGGGGGG
"""


def rows_of(drawing, size):
    rows = drawing.strip().splitlines()
    assert len(rows) == size and all(len(r) == size for r in rows), "drawing is not square"
    return rows


def bgr0(rgb):
    return struct.pack("<BBBB", rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16, 0)


def info_header(width, height, bits, colours_used, image_size):
    # BITMAPINFOHEADER; an icon image gives twice its height (colour rows, then mask rows)
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size, 0, 0,
                       colours_used, colours_used)


def indexed_rows(rows, bits):
    """Bottom-up rows of palette indices, each padded to 4 bytes."""
    out = bytearray()
    for row in reversed(rows):
        line = bytearray()
        if bits == 4:
            for x in range(0, len(row), 2):
                line.append(COLOUR_INDEX[row[x]] << 4 | COLOUR_INDEX[row[x + 1]])
        else:
            line.extend(COLOUR_INDEX.get(c, 0) for c in row)
        out += line + bytes(-len(line) % 4)
    return bytes(out)


def mask_rows(rows):
    """The 1-bit mask: set where the icon is transparent."""
    out = bytearray()
    for row in reversed(rows):
        bits = "".join("1" if c == TRANSPARENT else "0" for c in row)
        line = int(bits, 2).to_bytes(len(row) // 8, "big")
        out += line + bytes(-len(line) % 4)
    return bytes(out)


def make_bitmap():
    rows = rows_of(BITMAP, 16)
    pixels = indexed_rows(rows, 4)
    palette = b"".join(bgr0(rgb) for _, rgb in PALETTE)
    dib = info_header(16, 16, 4, len(PALETTE), len(pixels)) + palette + pixels
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(dib), 0, 0, 14 + 40 + len(palette))
    return file_header + dib


def make_icon():
    rows = rows_of(ICON, 32)
    mask = mask_rows(rows)

    colours = indexed_rows(rows, 8)
    palette = b"".join(bgr0(rgb) for _, rgb in PALETTE) + bytes(4 * (256 - len(PALETTE)))
    image256 = info_header(32, 64, 8, 0, len(colours) + len(mask)) + palette + colours + mask

    truecolour = bytearray()
    for row in reversed(rows):
        for c in row:
            if c == TRANSPARENT:
                truecolour += bytes(4)
            else:
                truecolour += bgr0(PALETTE[COLOUR_INDEX[c]][1])[:3] + b"\xff"
    image32 = info_header(32, 64, 32, 0, len(truecolour) + len(mask)) + truecolour + mask

    images = [(8, image256), (32, image32)]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for bits, image in images:
        directory += struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, bits, len(image), offset)
        offset += len(image)
    return directory + b"".join(image for _, image in images)


# The template library part. Four-character codes are stored as little-endian 32-bit
# numbers whose first character is the high byte, so they read backwards in the file.
def fourcc(code):
    return struct.pack("<I", int.from_bytes(code.encode("ascii"), "big"))


def guid(hex_bytes):
    return bytes.fromhex(hex_bytes)


TEMPLATE_IDENTITY = (guid("81 77 23 45 89 4C 9A 5F C9 F8 D6 42 AE B5 EA 59"),
                     guid("27 E2 9A 32 B2 2D 6A 85 01 CD F2 42 AE E7 B0 26"))
TEMPLATE_ANCESTORS = (guid("3A E3 38 F9 9D 32 36 4A BE 3E 85 E1 26 82 09 96"),
                      guid("C3 D0 BE 6C 8B B0 0F 40 AE C9 96 25 C3 F2 32 1D"),
                      guid("2C 8D 3E 10 30 82 E1 42 95 97 46 F8 4C CE 28 C0"),
                      guid("D3 6B 10 0C BB EE 05 4C A8 8C 62 9C 0D 56 17 BB"))

LENGTH, TEXT, FLAG = 2, 12, 13
TEXT_VALUE_SIZE = 8
# name, kind, default, description; the parameter order is the file's order.
TEMPLATE_PARAMETERS = [
    ("A", LENGTH, 1.0, "X Dimension"),
    ("B", LENGTH, 1.0, "Y Dimension"),
    ("ZZYZX", LENGTH, 1.0, "Z Dimension"),
    ("KV_show2DHotspotsIn3D", FLAG, 1, "2D Hotspots in 3D zeigen"),
    ("coll_guid", TEXT, None, "GUID des passenden Sammel-Macro"),
    ("coll_name", TEXT, None, "Name des passenden Sammel-Macro"),
]
SECTION_MARK = 0x0012DC00
HEADER_MARK = 0x0F073529


def section(code, version, content):
    length = 16 + len(content)
    return fourcc(code) + b"WW" + struct.pack("<HII", version, length, SECTION_MARK) + content


def ancestry_section():
    content = struct.pack("<II", 1, 2) + bytes(24) + b"".join(TEMPLATE_ANCESTORS)
    return section("ANCS", 1, content)


def parameter_section():
    count = len(TEMPLATE_PARAMETERS)
    list_header_size = 16
    records_size = 64 * count
    text_values_offset = list_header_size + records_size        # from the list header
    text_values = bytes(TEXT_VALUE_SIZE * sum(kind == TEXT for _, kind, _, _ in TEMPLATE_PARAMETERS))
    descriptions_offset = text_values_offset + len(text_values)
    descriptions = b"".join(d.encode("cp1252") + b"\0" for _, _, _, d in TEMPLATE_PARAMETERS)
    descriptions += bytes(128 - len(descriptions))

    prologue = (b"WW" + struct.pack("<HHH", 19, 0, 2) + bytes(16) + struct.pack("<H", 0xFFFF)
                + bytes(10) + struct.pack("<HHIII", 0, count, descriptions_offset,
                                          len(descriptions), 512) + bytes(44))
    list_header = struct.pack("<II", count, 19) + bytes(8)

    records = b""
    next_text_value = text_values_offset
    for name, kind, default, _ in TEMPLATE_PARAMETERS:
        if kind == LENGTH:
            type_code, value = LENGTH, struct.pack("<d", default)
        elif kind == FLAG:
            type_code, value = 0x80000000 | FLAG, struct.pack("<iI", default, 0)
        else:
            type_code, value = TEXT, bytes(8)
        if kind == TEXT:
            value_offset, value_size = next_text_value, TEXT_VALUE_SIZE
            next_text_value += TEXT_VALUE_SIZE
        else:
            value_offset, value_size = text_values_offset, 0
        records += (struct.pack("<IIII", type_code, 0, 0, 0 if kind == TEXT else 1) + value
                    + name.encode("ascii").ljust(32, b"\0")
                    + struct.pack("<II", value_offset, value_size))

    return section("PARD", 19, prologue + list_header + records + text_values + descriptions)


def make_template():
    sections = [("ANCS", ancestry_section())]
    for code in ("MCRS",):
        sections.append((code, section(code, 1, b"")))
    for code in ("3DSC", "2DSC", "1DSC", "PRSC", "UISC", "VLSC", "CTXT"):
        sections.append((code, section(code, 0, b"")))
    sections.append(("PARD", parameter_section()))

    header_size, table_size = 128, 16 * len(sections)
    header = (b"WW" + struct.pack("<H", 22) + bytes(32) + struct.pack("<I", len(sections))
              + fourcc("QBYM") + fourcc("QBKV") + fourcc("HEAD")
              + struct.pack("<II", header_size, table_size) + bytes(8)
              + TEMPLATE_IDENTITY[0] + TEMPLATE_IDENTITY[1]
              + struct.pack("<I", HEADER_MARK) + bytes(24))
    assert len(header) == header_size

    table, offset = b"", header_size + table_size
    for code, data in sections:
        table += fourcc(code) + struct.pack("<III", offset, len(data), 0)
        offset += len(data)
    part = header + table + b"".join(data for _, data in sections)
    assert len(part) == 1184, len(part)
    return part


def png(rows, scale):
    """An enlarged RGBA PNG of a drawing, for looking at it."""
    colour = {letter: rgb for letter, rgb in PALETTE}
    raw = bytearray()
    for row in rows:
        line = bytearray()
        for c in row:
            rgba = (0xFF00FF00 if c == TRANSPARENT else colour[c] << 8 | 0xFF)
            line += rgba.to_bytes(4, "big") * scale
        raw += (b"\0" + line) * scale
    width = len(rows[0]) * scale

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data)))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, width, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preview", type=pathlib.Path, help="also write PNG previews here")
    args = parser.parse_args()

    template = make_template()
    outputs = {
        "Mirelo.bmp": make_bitmap(),
        "Mirelo.ico": make_icon(),
        "Mirelo-Vorlage.qbm": template,
        "Mirelo-Vorlage.rcdata": struct.pack("<I", len(template)) + template,
    }
    for name, data in outputs.items():
        (HERE / name).write_bytes(data)
        print(f"{name}: {len(data)} bytes")

    if args.preview:
        args.preview.mkdir(parents=True, exist_ok=True)
        (args.preview / "bitmap.png").write_bytes(png(rows_of(BITMAP, 16), 16))
        (args.preview / "icon.png").write_bytes(png(rows_of(ICON, 32), 8))


if __name__ == "__main__":
    main()
