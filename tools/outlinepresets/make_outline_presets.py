#!/usr/bin/env python3
"""Writes Calendar/pageobjects/OutlinePresetData.cpp (the built-in outline presets of the text paths, ids
501 to 537, in the ARTSHAPE layout that CRendImage::SetShape reads) and
tests/Calendar/pageobjects/OutlinePresetTable.h (the same presets as plain values, which the tests compare
with what SetShape builds). Run it from anywhere after editing the table; commit both outputs.

Table notation, one preset a line: id, outline layout, then its elements separated by "//". An element is
its type, "handle N" or "handle none", optionally "side 2", "track x,y to x,y", then its points
"x,y" separated by ";", each optionally followed by "[op/magnitude]". Every number is in tenths of a
design unit; every preset uses the design rectangle 0,0 to 3000,3000.
"""

import os
import re
import shutil
import struct
import subprocess

PRESETS = """
501 1 | arc, handle 0, track 0,0 to 3000,3000: 1500,1500 [1/100]; 1800,3600 [3/100]; 1500,0
502 1 | arc, handle 0, side 2, track 0,0 to 3000,3000: 1500,1500 [1/100]; 0,1800 [3/100]; 1500,0
503 1 | arc, handle 0, track 0,0 to 3000,3000: 1500,1500 [1/100]; 1800,5400 [3/100]; 1500,0
504 2 | polyline, handle none, track 750,0 to 2250,0: 0,0 [3/100]; 1500,0; 3000,0 [3/100] // polyline, handle 1, track 750,0 to 2250,0: 0,3000 [1/100]; 1500,3000 [1/100]; 3000,3000 [1/100]
505 2 | polyline, handle 0, track 0,500 to 0,1500: 0,1000 [2/100]; 1000,0; 2000,0; 3000,1000 [2/100] // polyline, handle none, track 0,500 to 0,1500: 0,2000 [4/100]; 1000,3000; 2000,3000; 3000,2000 [4/100]
506 2 | polyline, handle 0, track 0,0 to 0,3000: 0,1500 [2/100]; 1500,0; 3000,1500 [2/100] // polyline, handle none, track 0,0 to 0,3000: 0,3000; 3000,3000
507 2 | polyline, handle none, track 0,0 to 0,3000: 0,0; 3000,0 // polyline, handle 0, track 0,0 to 0,3000: 0,1500 [2/100]; 1500,3000; 3000,1500 [2/100]
508 2 | polyline, handle 0, track 0,0 to 0,1500: 0,1000 [2/100]; 1500,0; 3000,1000 [2/100] // polyline, handle none, track 0,0 to 0,1500: 0,3000; 1500,2000 [4/100]; 3000,3000
509 2 | polyline, handle none, track 0,1500 to 0,3000: 0,0; 1500,1000 [4/100]; 3000,0 // polyline, handle 0, track 0,1500 to 0,3000: 0,2000 [2/100]; 1500,3000; 3000,2000 [2/100]
510 2 | ellipse, handle 3, side 2, track 1500,1500 to 1500,3000: 1500,1125; 1500,1125 [2/100]; 0,3600 // ellipse, handle none, side 2, track 1500,1500 to 1500,3000: 1500,1875; 1500,1125; 0,3600 [4/100]
511 2 | ellipse, handle 3, track 1500,1500 to 1500,3000: 1500,1125; 1500,1125 [2/100]; 0,3600 // ellipse, handle none, track 1500,1500 to 1500,3000: 1500,1875; 1500,1125; 0,3600 [4/100]
512 2 | arc, handle none, track 0,0 to 3000,3000: 1500,1500 [1/100]; 1800,3600 [3/100]; 1500,0 // arc, handle 0, track 0,0 to 3000,3000: 1500,1500 [1/100]; 1800,3600 [3/100]; 750,0 [1/100]
513 2 | arc, handle 0, side 2, track 0,0 to 3000,3000: 1500,1500 [1/100]; 300,1500 [3/100]; 800,0 [1/100] // arc, handle none, side 2, track 0,0 to 3000,3000: 1500,1500 [1/100]; 300,1500 [3/100]; 1500,0
514 2 | arc, handle none, track 0,0 to 3000,3000: 1500,1500 [1/100]; 1800,5400 [3/100]; 1500,0 // arc, handle 0, track 0,0 to 3000,3000: 1500,1500 [1/100]; 1800,5400 [3/100]; 750,0 [1/100]
515 2 | Bezier, handle 0, track 0,0 to 0,1700: 0,1500 [2/100]; 1500,1500 [2/100]; 3000,0 // Bezier, handle none, track 0,0 to 0,1700: 0,2550 [4/30]; 1500,3000; 3000,2550 [4/30]
516 2 | Bezier, handle 2, track 3000,0 to 3000,1700: 0,0; 1500,1260 [2/90]; 3000,1400 [2/100] // Bezier, handle none, track 3000,0 to 3000,1700: 0,2440 [4/40]; 1500,3000; 3000,2440 [4/40]
517 2 | Bezier, handle none, track 1500,750 to 1500,3000: 0,750 [4/100]; 1500,0; 3000,750 [4/100] // Bezier, handle 1, track 1500,750 to 1500,3000: 0,3000; 1500,2250 [2/100]; 3000,3000
518 2 | Bezier, handle 1, track 1500,0 to 1500,2250: 0,0; 1500,750 [2/100]; 3000,0 // Bezier, handle none, track 1500,0 to 1500,2250: 0,2550 [4/100]; 1500,3000; 3000,2550 [4/100]
519 2 | Bezier, handle 0, track 0,0 to 0,1200: 0,300 [211/100]; 750,0 [3/100]; 1500,300 [211/100]; 2250,600 [212/100]; 3000,300 [211/100] // Bezier, handle 2, track 1125,3000 to 1875,3000: 0,2700 [121/100]; 750,2400 [122/100]; 1500,2700 [121/100]; 2250,3000 [1/100]; 3000,2700 [121/100]
520 2 | Bezier, handle 0, track 0,0 to 0,1200: 0,300 [211/100]; 750,600 [212/100]; 1500,300 [211/100]; 2250,0 [3/100]; 3000,300 [211/100] // Bezier, handle 2, track 1125,3000 to 1875,3000: 0,2700 [121/100]; 750,3000 [1/100]; 1500,2700 [121/100]; 2250,2400 [122/100]; 3000,2700 [121/100]
521 2 | Bezier, handle 0, track 0,0 to 0,1200: 0,300 [211/100]; 375,0 [3/100]; 750,300 [211/100]; 1125,600 [212/100]; 1500,300 [211/100]; 1875,0 [3/100]; 2250,300 [211/100]; 2625,600 [212/100]; 3000,300 [211/100] // Bezier, handle 4, track 1125,3000 to 1875,3000: 0,2700 [121/100]; 375,2400 [122/100]; 750,2700 [121/100]; 1125,3000 [1/100]; 1500,2700 [121/100]; 1875,2400 [122/100]; 2250,2700 [121/100]; 2625,3000 [1/100]; 3000,2700 [121/100]
522 2 | Bezier, handle 0, track 0,0 to 0,1200: 0,300 [211/100]; 375,600 [212/100]; 750,300 [211/100]; 1125,0 [3/100]; 1500,300 [211/100]; 1875,600 [212/100]; 2250,300 [211/100]; 2625,0 [3/100]; 3000,300 [211/100] // Bezier, handle 4, track 1125,3000 to 1875,3000: 0,2700 [121/100]; 375,3000 [1/100]; 750,2700 [121/100]; 1125,2400 [122/100]; 1500,2700 [121/100]; 1875,3000 [1/100]; 2250,2700 [121/100]; 2625,2400 [122/100]; 3000,2700 [121/100]
523 2 | Bezier, handle 0, track 0,0 to 0,1500: 0,750 [2/100]; 1500,0; 3000,750 [2/100] // Bezier, handle none, track 0,0 to 0,1500: 0,2250 [4/100]; 1500,3000; 3000,2250 [4/100]
524 2 | Bezier, handle 1, track 0,0 to 0,1400: 0,0; 1500,750 [2/100]; 3000,0 // Bezier, handle none, track 0,0 to 0,1400: 0,3000; 1500,2250 [4/100]; 3000,3000
525 2 | polyline, handle none, track 0,1500 to 0,3000: 0,0; 3000,0 // Bezier, handle 0, track 0,1500 to 0,3000: 0,2250 [2/100]; 1500,3000; 3000,2250 [2/100]
526 2 | polyline, handle none, track 0,200 to 0,3000: 0,0; 3000,0 // Bezier, handle 1, track 0,200 to 0,3000: 0,3000; 1500,2250 [2/100]; 3000,3000
527 2 | Bezier, handle 0, track 0,0 to 0,2800: 0,750 [2/100]; 1500,0; 3000,750 [2/100] // polyline, handle none, track 0,0 to 0,2800: 0,3000; 3000,3000
528 2 | Bezier, handle 1, track 0,0 to 0,2800: 0,0; 1500,750 [2/100]; 3000,0 // polyline, handle none, track 0,0 to 0,2800: 0,3000; 3000,3000
529 2 | polyline, handle 1, track 0,0 to 0,1500: 0,0; 3000,750 [2/100] // polyline, handle none, track 0,0 to 0,1500: 0,3000; 3000,2250 [4/100]
530 2 | polyline, handle 0, track 0,0 to 0,1500: 0,750 [2/100]; 3000,0 // polyline, handle none, track 0,0 to 0,1500: 0,2250 [4/100]; 3000,3000
531 2 | polyline, handle 0, track 0,0 to 1400,0: 750,0 [1/100]; 2250,0 [3/100] // polyline, handle none, track 0,0 to 1400,0: 0,3000; 3000,3000
532 2 | polyline, handle none, track 0,0 to 1400,0: 0,0; 3000,0 // polyline, handle 0, track 0,0 to 1400,0: 750,3000 [1/100]; 2250,3000 [3/100]
533 2 | polyline, handle 0, track 0,0 to 0,2500: 0,1600 [2/100]; 3000,0 // polyline, handle none, track 0,0 to 0,2500: 0,3000; 3000,1400 [4/100]
534 2 | polyline, handle none, track 0,500 to 0,3000: 0,0; 3000,1600 [4/100] // polyline, handle 0, track 0,500 to 0,3000: 0,1400 [2/100]; 3000,3000
535 2 | polyline, handle none, track 0,500 to 0,3000: 0,600 [4/30]; 3000,0 // polyline, handle 1, track 0,500 to 0,3000: 0,3000; 3000,1000 [2/100]
536 2 | polyline, handle none, track 0,500 to 0,3000: 0,0; 3000,600 [4/30] // polyline, handle 0, track 0,500 to 0,3000: 0,1000 [2/100]; 3000,3000
537 2 | B-spline, handle none, track 1500,0 to 1500,2250: 0,0 [5/0]; 1000,0 [5/0]; 2000,0 [5/0]; 3000,0 [5/0] // B-spline, handle none, track 1500,0 to 1500,2250: 0,3000 [5/0]; 1000,3000 [5/0]; 2000,3000 [5/0]; 3000,3000 [5/0]
"""

ELEMENT_TYPES = {"polyline": 1, "arc": 2, "Bezier": 3, "ellipse": 6, "B-spline": 7}
DESIGN = (0, 0, 3000, 3000)
# The record bytes no reader looks at.
UNUSED = b"\0\0\0\0"


def parse_element(text):
    head, points_text = text.split(":", 1)
    parts = [p.strip() for p in head.split(",")]
    kind = ELEMENT_TYPES[parts[0]]
    handle_word = parts[1].split()[1]
    handle = 255 if handle_word == "none" else int(handle_word)
    side = 1
    rest = ",".join(parts[2:]).strip()
    if rest.startswith("side"):
        side = int(rest.split(",")[0].split()[1])
        rest = ",".join(rest.split(",")[1:]).strip()
    m = re.fullmatch(r"track (\d+),(\d+) to (\d+),(\d+)", rest)
    track = tuple(int(v) for v in m.groups())
    points = []
    for p in points_text.split(";"):
        m = re.fullmatch(r"\s*(\d+),(\d+)(?:\s*\[(\d+)/(\d+)\])?\s*", p)
        x, y, op, mag = m.groups()
        points.append((int(x), int(y), int(op or 0), int(mag or 0)))
    return {"type": kind, "handle": handle, "side": side, "track": track, "points": points}


def parse():
    presets = []
    for line in PRESETS.strip().splitlines():
        ident_layout, elements = line.split("|", 1)
        ident, layout = (int(v) for v in ident_layout.split())
        presets.append((ident, layout, [parse_element(e) for e in elements.split("//")]))
    return presets


def encode(layout, elements):
    data = struct.pack("<BB", layout, len(elements))
    for e in elements:
        sx, sy, ex, ey = e["track"]
        data += struct.pack("<BBBB", e["type"], e["handle"], e["side"], 0)
        data += struct.pack("<HH", sx, sy) + UNUSED + struct.pack("<HH", ex, ey) + UNUSED
        data += struct.pack("<HH", DESIGN[0], DESIGN[1]) + UNUSED + struct.pack("<HH", DESIGN[2], DESIGN[3])
        data += UNUSED + struct.pack("<BB", len(e["points"]), 0)
        for x, y, op, mag in e["points"]:
            data += struct.pack("<HHBBH", x, y, op, 0, mag)
    return data


def write_data(path, presets):
    lines = [
        "// Generated by tools/outlinepresets/make_outline_presets.py; edit the table there, not this file.",
        '#include "Calendar/pageobjects/OutlinePresets.h"',
        "",
        "namespace",
        "{",
    ]
    for ident, layout, elements in presets:
        data = encode(layout, elements)
        lines.append(f"const BYTE Preset{ident}[] = {{")
        for i in range(0, len(data), 16):
            lines.append("    " + ", ".join(str(b) for b in data[i : i + 16]) + ",")
        lines.append("};")
    lines += ["", "struct PresetEntry", "{", "    int Id;", "    const BYTE* Data;", "    size_t Size;", "};",
              "", "const PresetEntry Presets[] = {"]
    for ident, _, _ in presets:
        lines.append(f"    {{{ident}, Preset{ident}, sizeof(Preset{ident})}},")
    lines += [
        "};",
        "} // namespace",
        "",
        "OutlinePresetBytes FindOutlinePreset(int id)",
        "{",
        "    for (const PresetEntry& entry : Presets)",
        "    {",
        "        if (entry.Id == id)",
        "            return {entry.Data, entry.Size};",
        "    }",
        "    return {};",
        "}",
        "",
    ]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def write_table(path, presets):
    lines = [
        "// Generated by tools/outlinepresets/make_outline_presets.py: the built-in outline presets as plain",
        "// values, in tenths of a design unit, for comparison with the elements SetShape builds.",
        "#pragma once",
        "",
        "#include <vector>",
        "",
        "namespace OutlinePresetTable",
        "{",
        "struct Point",
        "{",
        "    int X, Y, Op, Magnitude;",
        "};",
        "struct Element",
        "{",
        "    int Type, Handle, Side, TrackStartX, TrackStartY, TrackEndX, TrackEndY;",
        "    std::vector<Point> Points;",
        "};",
        "struct Preset",
        "{",
        "    int Id, Layout;",
        "    std::vector<Element> Elements;",
        "};",
        "",
        "inline const std::vector<Preset>& All()",
        "{",
        "    static const std::vector<Preset> presets = {",
    ]
    for ident, layout, elements in presets:
        lines.append(f"        {{{ident}, {layout}, {{")
        for e in elements:
            handle = -1 if e["handle"] == 255 else e["handle"]
            pts = ", ".join(f"{{{x}, {y}, {op}, {mag}}}" for x, y, op, mag in e["points"])
            t = e["track"]
            lines.append(f"            {{{e['type']}, {handle}, {e['side']}, {t[0]}, {t[1]}, {t[2]}, {t[3]}, {{{pts}}}}},")
        lines.append("        }},")
    lines += ["    };", "    return presets;", "}", "} // namespace OutlinePresetTable", ""]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    presets = parse()
    data = os.path.join(root, "Calendar", "pageobjects", "OutlinePresetData.cpp")
    table = os.path.join(root, "tests", "Calendar", "pageobjects", "OutlinePresetTable.h")
    write_data(data, presets)
    os.makedirs(os.path.dirname(table), exist_ok=True)
    write_table(table, presets)
    # Laid out like every other source, so that a regenerated file differs only where the table does.
    if shutil.which("clang-format"):
        subprocess.run(["clang-format", "-i", data, table], check=True, cwd=root)


if __name__ == "__main__":
    main()
