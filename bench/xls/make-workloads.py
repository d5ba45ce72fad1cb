#!/usr/bin/python3
"""Writes the generated workbooks the peer table is measured on, with xlwt (an independent
writer): formulas20000x6.xls, sheets255.xls, columnsums65536.xls, numbers65536x16.xls.

usage: make-workloads.py OUTDIR [NAME ...]   (Debian's python3-xlwt; run with /usr/bin/python3)
"""
import os
import sys

import xlwt


def formulas_20000x6(path):
    # A: a number; B..G: arithmetic, IF, ROUND, VLOOKUP over a 100-row table, a running
    # chain down the column and a SUM across the row.
    book = xlwt.Workbook()
    s = book.add_sheet("Data")
    for r in range(20000):
        n = r + 1
        s.write(r, 0, (r * 37) % 1000 + 0.5)
        s.write(r, 1, xlwt.Formula("A%d*2+1" % n))
        s.write(r, 2, xlwt.Formula("IF(B%d>1000,B%d-1000,B%d)" % (n, n, n)))
        s.write(r, 3, xlwt.Formula("ROUND(C%d/3,2)" % n))
        s.write(r, 4, xlwt.Formula("VLOOKUP(MOD(%d,100)+1,$A$1:$B$100,2,FALSE)" % r))
        s.write(r, 5, xlwt.Formula("D%d" % n if r == 0 else "F%d+D%d" % (r, n)))
        s.write(r, 6, xlwt.Formula("SUM(B%d:F%d)" % (n, n)))
    book.save(path)


def sheets_255(path):
    # 255 small sheets, each reading a cell of the sheet before it.
    book = xlwt.Workbook()
    for i in range(255):
        s = book.add_sheet("S%d" % (i + 1))
        s.write(0, 0, i + 1)
        s.write(1, 0, xlwt.Formula("A1*2"))
        if i:
            s.write(2, 0, xlwt.Formula("'S%d'!A3+A1" % i))
        else:
            s.write(2, 0, xlwt.Formula("A1"))
    book.save(path)


def column_sums(path):
    # 65,536 numbers in A and in every row of B the sum of the whole of A.
    book = xlwt.Workbook()
    s = book.add_sheet("Sums")
    f = xlwt.Formula("SUM(A1:A65536)")
    for r in range(65536):
        s.write(r, 0, r % 100)
        s.write(r, 1, f)
    book.save(path)


def numbers_65536x16(path):
    book = xlwt.Workbook()
    s = book.add_sheet("Numbers")
    for r in range(65536):
        row = s.row(r)
        for c in range(16):
            row.write(c, r * 0.25 + c)
        if r % 4096 == 0:
            s.flush_row_data()
    book.save(path)


WORKLOADS = {
    "formulas20000x6.xls": formulas_20000x6,
    "sheets255.xls": sheets_255,
    "columnsums65536.xls": column_sums,
    "numbers65536x16.xls": numbers_65536x16,
}

if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name in sys.argv[2:] or WORKLOADS:
        path = os.path.join(out, name)
        if not os.path.exists(path):
            WORKLOADS[name](path)
