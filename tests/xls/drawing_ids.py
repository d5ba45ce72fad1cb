#!/usr/bin/python3
"""How the drawings of a workbook number their shapes, read from the records as [MS-ODRAW]
lays them out: one line a sheet with a drawing ("SHEET drawing D: N shapes"), then "sound"
when each drawing id is used once and counted by the drawing group, each shape id is used
once and lies in a cluster the group gives that drawing, below the group's next id, and
each picture of the group's store counts at least the shapes that show it; otherwise what
is wrong, a line each.

Usage: drawing_ids.py FILE.xls"""

import struct
import sys

from xlrd import compdoc


def records(stream, pos):
    while pos + 4 <= len(stream):
        code, size = struct.unpack_from("<HH", stream, pos)
        yield code, stream[pos + 4:pos + 4 + size]
        pos += 4 + size
        if code == 0x000A:
            return


def art(data, at, end, out):
    while at + 8 <= end:
        ver_inst, kind, size = struct.unpack_from("<HHI", data, at)
        if ver_inst & 0xF == 0xF:
            art(data, at + 8, at + 8 + size, out)
        else:
            out.append((ver_inst >> 4, kind, data[at + 8:at + 8 + size]))
        at += 8 + size


def joined(recs, code):
    # The drawing's records and the CONTINUE records that go on with it: those of a text
    # (TXO) hold its characters and then its runs; after an object (OBJ) or the drawing,
    # the others go on with the drawing.
    data, depth, chars, runs, drawing = b"", 0, 0, 0, False
    for c, payload in recs:
        if c == 0x0809:
            depth += 1
        if depth > 1:  # an embedded chart's substream
            if c == 0x000A:
                depth -= 1
            continue
        if c == 0x01B6 and len(payload) >= 14:
            chars, runs = struct.unpack_from("<HH", payload, 10)
            runs = runs if chars else 0
        elif c == 0x003C and chars > 0:
            wide = 2 if payload and payload[0] & 1 else 1
            chars -= min(chars, (len(payload) - 1) // wide)
        elif c == 0x003C and runs > 0:
            runs -= min(runs, len(payload))
        elif c == code or (c == 0x003C and drawing):
            data += payload
        drawing = c in (code, 0x005D) or (c == 0x003C and drawing)
    return data


def main(path):
    doc = compdoc.CompDoc(open(path, "rb").read(), logfile=open("/dev/null", "w"))
    stream = doc.get_named_stream("Workbook")
    globals_ = list(records(stream, 0))
    group = []
    data = joined(globals_, 0x00EB)
    art(data, 0, len(data), group)
    dgg = [d for _, kind, d in group if kind == 0xF006][0]
    spid_max, cidcl, _, cdg = struct.unpack_from("<IIII", dgg, 0)
    clusters = [struct.unpack_from("<II", dgg, 16 + 8 * i) for i in range(cidcl - 1)]
    blips = [d for _, kind, d in group if kind == 0xF007]
    shown = [0] * len(blips)
    lines, problems, drawings, shapes = [], [], [], []
    for code, payload in globals_:
        if code != 0x0085:
            continue
        (where,) = struct.unpack_from("<I", payload, 0)
        name = payload[8:8 + payload[6]].decode("latin-1" if payload[7] == 0 else "utf-16-le")
        sheet = []
        data = joined(list(records(stream, where)), 0x00EC)
        art(data, 0, len(data), sheet)
        dg = [inst for inst, kind, _ in sheet if kind == 0xF008]
        ids = [struct.unpack_from("<I", d, 0)[0] for _, kind, d in sheet if kind == 0xF00A]
        if not dg:
            continue
        for inst, kind, d in sheet:
            for k in range(inst if kind == 0xF00B else 0):
                opid, op = struct.unpack_from("<HI", d, 6 * k)
                if opid & 0x3FFF == 0x0104 and 0 < op <= len(blips):
                    shown[op - 1] += 1
        lines.append("%s drawing %d: %d shapes" % (name, dg[0], len(ids)))
        drawings.append(dg[0])
        for spid in ids:
            shapes.append(spid)
            k = spid // 1024 - 1
            if not (0 <= k < len(clusters) and clusters[k][0] == dg[0]):
                problems.append("%s: shape %d in no cluster of drawing %d" % (name, spid, dg[0]))
            if spid >= spid_max:
                problems.append("%s: shape %d not below the next id %d" % (name, spid, spid_max))
    if len(set(drawings)) != len(drawings):
        problems.append("a drawing id used twice: %s" % drawings)
    if len(set(shapes)) != len(shapes):
        problems.append("a shape id used twice")
    for k, d in enumerate(blips):
        (count,) = struct.unpack_from("<I", d, 24)
        if count < shown[k]:
            problems.append("picture %d counts %d uses, shown %d times" % (k + 1, count, shown[k]))
    if cdg != len(drawings):
        problems.append("the group counts %d drawings, the sheets have %d" % (cdg, len(drawings)))
    print("\n".join(lines + (problems or ["sound"])))


if __name__ == "__main__":
    main(sys.argv[1])
