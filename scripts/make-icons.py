#!/usr/bin/env python3
"""Writes the calculator's button pictures (24 x 24 SVG) into resources/icons."""
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons")

INK = "#2b3a55"
BLUE = "#2f6fd0"
GREEN = "#2f9a4a"
RED = "#c0392b"
PAPER = "#fdfdf6"
GOLD = "#d9a21b"


def sheet(x, y, w, h, fill=PAPER, stroke=INK):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="1.5" fill="{fill}" '
            f'stroke="{stroke}" stroke-width="1.4"/>')


def lines(x1, x2, ys, color=INK, width=1.2):
    return "".join(f'<line x1="{x1}" y1="{y}" x2="{x2}" y2="{y}" stroke="{color}" '
                   f'stroke-width="{width}" stroke-linecap="round"/>' for y in ys)


def text(x, y, s, size=9, color=INK, weight="bold", anchor="middle", family="DejaVu Sans"):
    return (f'<text x="{x}" y="{y}" font-family="{family}" font-size="{size}" font-weight="{weight}" '
            f'fill="{color}" text-anchor="{anchor}">{s}</text>')


def clipboard(extra=""):
    return (sheet(4, 4, 16, 18, "#e9d7b0") + sheet(7, 7, 10, 13) +
            '<rect x="8.5" y="2.5" width="7" height="4" rx="1" fill="#9aa5b8" stroke="#2b3a55" '
            'stroke-width="1"/>' + extra)


def two_sheets(extra=""):
    return sheet(3, 3, 12, 14) + sheet(9, 7, 12, 14) + extra


ICONS = {
    "copy": two_sheets(lines(12, 18, [11, 14, 17])),
    "paste": clipboard(lines(9, 15, [11, 14, 17])),
    "copymemory": two_sheets(text(15, 18, "M", 8, BLUE)),
    "paper": sheet(5, 2, 14, 20) + lines(8, 16, [6, 9, 12, 15]) +
             '<path d="M5 19 l3 3 l3 -3 l3 3 l3 -3 l2 2" fill="none" stroke="#2b3a55" stroke-width="1.2"/>',
    "help": f'<circle cx="12" cy="12" r="9.5" fill="{BLUE}"/>' + text(12, 17, "?", 14, "white"),
    "about": f'<circle cx="12" cy="12" r="9.5" fill="{GREEN}"/>' + text(12, 17, "i", 14, "white",
                                                                        family="DejaVu Serif"),
    "options": '<g transform="translate(12 12)">' + "".join(
        f'<rect x="-2" y="-11" width="4" height="6" rx="1" fill="{INK}" transform="rotate({a})"/>'
        for a in range(0, 360, 45)) +
        f'<circle r="7" fill="{INK}"/><circle r="3" fill="#dfe6f2"/></g>',
    "fraction": text(7, 10, "1", 9, BLUE) + lines(3, 21, [12], INK, 1.6) + text(17, 21, "4", 9, BLUE),
    "fx": text(12, 17, "<tspan font-style=\"italic\">f</tspan>(x)", 11, INK, family="DejaVu Serif"),
    "conversion": '<path d="M4 8 h14 l-3 -3 M20 16 h-14 l3 3" fill="none" stroke="#2f6fd0" '
                  'stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>' +
                  text(6, 22, "ft", 6, INK) + text(18, 6, "m", 6, INK),
    "plot": '<path d="M3 21 L3 3 M3 21 L21 21" stroke="#2b3a55" stroke-width="1.4" fill="none"/>' +
            '<path d="M4 18 C7 4, 11 4, 13 12 S18 20, 21 6" stroke="#c0392b" stroke-width="1.8" fill="none"/>',
    "spreadsheet": sheet(3, 4, 18, 16, "white") +
                   '<rect x="3" y="4" width="18" height="4" fill="#2f9a4a" opacity="0.8"/>' +
                   lines(3, 21, [12, 16], INK, 0.9) +
                   '<line x1="9" y1="4" x2="9" y2="20" stroke="#2b3a55" stroke-width="0.9"/>'
                   '<line x1="15" y1="4" x2="15" y2="20" stroke="#2b3a55" stroke-width="0.9"/>',
    "loan": '<path d="M3 12 L12 4 L21 12" fill="none" stroke="#c0392b" stroke-width="2" stroke-linejoin="round"/>'
            '<rect x="6" y="11" width="12" height="10" fill="#f3e2c0" stroke="#2b3a55" stroke-width="1.3"/>' +
            text(12, 20, "$", 9, GREEN),
    "exit": '<path d="M14 4 H5 V20 H14" fill="none" stroke="#2b3a55" stroke-width="1.6"/>'
            '<path d="M10 12 H21 M17 8 L21 12 L17 16" fill="none" stroke="#c0392b" stroke-width="2" '
            'stroke-linecap="round" stroke-linejoin="round"/>',
    "clearpaper": sheet(4, 3, 13, 17) + lines(7, 14, [7, 10, 13]) +
                  '<path d="M13 13 L21 21 M21 13 L13 21" stroke="#c0392b" stroke-width="2.4" stroke-linecap="round"/>',
    "copyline": two_sheets('<rect x="10.5" y="12" width="9" height="3" fill="#2f6fd0"/>'),
    "copyall": two_sheets(lines(11.5, 18.5, [10, 12.5, 15, 17.5], BLUE, 1.4)),
    "pasteline": '<rect x="3" y="4" width="11" height="4" fill="#2f6fd0"/>' +
                 '<path d="M8.5 9 V19 M5 15.5 L8.5 19 L12 15.5" fill="none" stroke="#2b3a55" stroke-width="1.8" '
                 'stroke-linecap="round" stroke-linejoin="round"/>' +
                 '<rect x="13" y="13" width="8" height="8" rx="1" fill="#e8eef8" stroke="#2b3a55" stroke-width="1.2"/>',
    "comment": '<path d="M3 5 H21 V16 H10 L5 20 V16 H3 Z" fill="#fff7c2" stroke="#2b3a55" '
               'stroke-width="1.4" stroke-linejoin="round"/>' + lines(6, 18, [9, 12.5]),
    "print": '<rect x="7" y="3" width="10" height="6" fill="white" stroke="#2b3a55" stroke-width="1.2"/>'
             '<rect x="3" y="9" width="18" height="8" rx="1.5" fill="#9aa5b8" stroke="#2b3a55" stroke-width="1.3"/>'
             '<rect x="7" y="14" width="10" height="7" fill="white" stroke="#2b3a55" stroke-width="1.2"/>' +
             lines(9, 15, [17, 19], INK, 0.9),
    "addtext": text(9, 17, "A", 14, INK, family="DejaVu Serif") +
               '<path d="M18 8 V16 M14 12 H22" stroke="#2f9a4a" stroke-width="2.2" stroke-linecap="round"/>',
    "time": '<circle cx="12" cy="12" r="9" fill="white" stroke="#2b3a55" stroke-width="1.6"/>'
            '<path d="M12 6 V12 L16 14" fill="none" stroke="#c0392b" stroke-width="1.8" stroke-linecap="round"/>',
    "date": '<rect x="3" y="5" width="18" height="16" rx="1.5" fill="white" stroke="#2b3a55" stroke-width="1.4"/>'
            '<rect x="3" y="5" width="18" height="5" fill="#c0392b"/>' + text(12, 19, "31", 8, INK),
    "datetime": '<rect x="2" y="4" width="14" height="14" rx="1.5" fill="white" stroke="#2b3a55" stroke-width="1.3"/>'
                '<rect x="2" y="4" width="14" height="4" fill="#c0392b"/>'
                '<circle cx="16" cy="16" r="6" fill="white" stroke="#2b3a55" stroke-width="1.4"/>'
                '<path d="M16 12.5 V16 L18.5 17" fill="none" stroke="#2f6fd0" stroke-width="1.4" stroke-linecap="round"/>',
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, body in ICONS.items():
        with open(os.path.join(OUT, name + ".svg"), "w", encoding="utf-8") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
                    + body + "</svg>\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
