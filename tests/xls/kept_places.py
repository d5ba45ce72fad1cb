#!/usr/bin/python3
"""Where the first sheet of a workbook holds its comments, hyperlinks, drawings, conditional
formats and validation, as two other programs read them, one fact a line:

  xlrd note CELL AUTHOR: TEXT        (xlrd's cell_note_map)
  xlrd link CELL URL DESCRIPTION     (xlrd's hyperlink_map)
  gnumeric comment CELL              (ssconvert's CellComment)
  gnumeric object RANGE              (ssconvert's other sheet objects)
  gnumeric condition|validation|hyperlink RANGE   (ssconvert's style regions)

With --formulas, only the conditions and validations, each with its formulas as gnumeric
reads them (relative references as seen from A1, the rule's first cell standing there):

  gnumeric condition RANGE FORMULA1[ ; FORMULA2]

Usage: kept_places.py [--formulas] FILE.xls"""

import gzip
import html
import os
import re
import subprocess
import sys
import tempfile

import xlrd


def cell(row, col):
    return xlrd.colname(col) + str(row + 1)


def main(path, formulas=False):
    facts = []
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    for (row, col), note in sorted(sheet.cell_note_map.items()):
        facts.append("xlrd note %s %s: %s" % (cell(row, col), note.author,
                                               note.text.replace("\n", " ").strip()))
    for (row, col), link in sorted(sheet.hyperlink_map.items()):
        facts.append("xlrd link %s %s %s" % (cell(row, col), link.url_or_path, link.desc))

    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "out.gnumeric")
        subprocess.run(["ssconvert", path, out], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        with gzip.open(out, "rt", encoding="utf-8") as f:
            xml = f.read()
    first = xml.split("</gnm:Sheet>")[0]
    for bound in re.findall(r'<gnm:CellComment ObjectBound="([^"]+)"', first):
        facts.append("gnumeric comment " + bound)
    for kind, bound in re.findall(r'<gnm:(SheetObject\w*|SheetWidget\w*|GnmGraph)[^>]*?'
                                  r'ObjectBound="([^"]+)"', first):
        facts.append("gnumeric object " + bound)
    regions = re.findall(r'<gnm:StyleRegion startCol="(\d+)" startRow="(\d+)" '
                         r'endCol="(\d+)" endRow="(\d+)">(.*?)</gnm:StyleRegion>', first, re.S)
    for c1, r1, c2, r2, style in regions:
        where = cell(int(r1), int(c1))
        if (c1, r1) != (c2, r2):
            where += ":" + cell(int(r2), int(c2))
        if formulas:
            for word, rule in re.findall(r'<gnm:(Condition|Validation)\b(.*?)</gnm:\1>', style,
                                         re.S):
                texts = [html.unescape(t) for t in
                         re.findall(r'<gnm:Expression\d>(.*?)</gnm:Expression\d>', rule, re.S)]
                facts.append("gnumeric %s %s %s" % (word.lower(), where, " ; ".join(texts)))
            continue
        for tag, word in (("<gnm:Condition", "condition"), ("<gnm:Validation", "validation"),
                          ("<gnm:HyperLink", "hyperlink")):
            if tag in style:
                facts.append("gnumeric %s %s" % (word, where))
    print("\n".join(sorted(facts)))


if __name__ == "__main__":
    if sys.argv[1] == "--formulas":
        main(sys.argv[2], formulas=True)
    else:
        main(sys.argv[1])
