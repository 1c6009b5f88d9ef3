"""The Z summary of a period computed with dbfread, a reader independent of KORBAN's engine,
over the sale lines of every year folder the period touches: one line per article with the
units and amounts of its three classes, then the three class totals, all exact decimals.

Usage: z_dbfread.py DATA_FOLDER FIRST LAST      (dates as YYYY-MM-DD)
"""
import datetime
import decimal
import os
import sys

import dbfread


def mark(value):
    return (value or "").strip()


def line_class(con_propio, invitacion, prestamo):
    if mark(con_propio) == "S":
        return "con"
    invitation = mark(invitacion)
    if invitation == "S":
        return "invi"
    if invitation or mark(prestamo) == "S":
        return None
    return "cdto"


def amount(value):
    return decimal.Decimal(str(value if value is not None else 0)).quantize(decimal.Decimal("0.01"))


def lines_file(folder):
    for name in os.listdir(folder):
        if name.lower() == "datos_dl.dbf":
            return os.path.join(folder, name)
    return None


def main():
    data, first, last = sys.argv[1], sys.argv[2], sys.argv[3]
    first = datetime.date.fromisoformat(first)
    last = datetime.date.fromisoformat(last)
    rows = {}
    totals = {"cdto": decimal.Decimal("0.00"), "con": decimal.Decimal("0.00"), "invi": decimal.Decimal("0.00")}
    for year in range(first.year, last.year + 1):
        folder = os.path.join(data, str(year))
        path = lines_file(folder) if os.path.isdir(folder) else None
        if not path:
            continue
        for rec in dbfread.DBF(path, encoding="cp850", char_decode_errors="replace"):
            date = rec["FECHA"]
            if date is None or date < first or date > last:
                continue
            code = int(rec["CODIGO"] or 0)
            row = rows.setdefault(code, {"cdto": [decimal.Decimal("0.00")] * 2, "con": [decimal.Decimal("0.00")] * 2,
                                         "invi": [decimal.Decimal("0.00")] * 2})
            kind = line_class(rec["CON_PROPIO"], rec["INVITACION"], rec["PRESTAMO"])
            if kind is None:
                continue
            units, value = amount(rec["CANTIDAD"]), amount(rec["IMPORTE_EU"])
            row[kind] = [row[kind][0] + units, row[kind][1] + value]
            totals[kind] += value
    for code in sorted(rows):
        r = rows[code]
        print(code, r["cdto"][0], r["cdto"][1], r["con"][0], r["con"][1], r["invi"][0], r["invi"][1])
    print("TOTAL", totals["cdto"], totals["con"], totals["invi"])


main()
