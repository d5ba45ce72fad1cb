#!/usr/bin/python3
"""Reads a workbook with xlrd (Debian's python3-xlrd) and writes its first sheet's values as
CSV: the peer point of the memory and time table, a reader that keeps every cell.

usage: xlrd-csv.py FILE.xls OUT.csv   (run with /usr/bin/python3)
"""
import csv
import sys

import xlrd


def main():
    book = xlrd.open_workbook(sys.argv[1])
    sheet = book.sheet_by_index(0)
    with open(sys.argv[2], "w", newline="") as out:
        w = csv.writer(out)
        for r in range(sheet.nrows):
            w.writerow(sheet.row_values(r))


if __name__ == "__main__":
    main()
