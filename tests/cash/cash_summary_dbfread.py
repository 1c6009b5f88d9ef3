"""The cash summaries of a period computed with dbfread, a reader independent of KORBAN's
engine: totals, payment methods, shifts, zones, waiters, tables and tax rates of the sale
headers, payments out, pending items, collections, and the sales by family of the sale lines,
all exact decimals, over every year folder the period touches.

Usage: cash_summary_dbfread.py DATA_FOLDER FIRST LAST      (dates as YYYY-MM-DD)
"""
import datetime
import decimal
import os
import sys

import dbfread

ZERO = decimal.Decimal("0.00")
CENT = decimal.Decimal("0.01")


def mark(value):
    return (value or "").strip()


def amount(value):
    return decimal.Decimal(str(value if value is not None else 0)).quantize(CENT)


def line_class(con_propio, invitacion, prestamo):
    if mark(con_propio) == "S":
        return "con"
    invitation = mark(invitacion)
    if invitation == "S":
        return "invi"
    if invitation or mark(prestamo) == "S":
        return None
    return "sale"


def table_file(folder, name):
    if not os.path.isdir(folder):
        return None
    for entry in os.listdir(folder):
        if entry.lower() == name:
            return os.path.join(folder, entry)
    return None


def records(path, date_field, first, last):
    if not path:
        return
    for rec in dbfread.DBF(path, encoding="cp850", char_decode_errors="replace"):
        date = rec[date_field]
        if date is not None and first <= date <= last:
            yield rec


def year_records(data, name, date_field, first, last):
    for year in range(first.year, last.year + 1):
        yield from records(table_file(os.path.join(data, str(year)), name), date_field, first, last)


def slot(value, slots):
    value = mark(value)
    return value if value in slots else "otro"


def main():
    data = sys.argv[1]
    first = datetime.date.fromisoformat(sys.argv[2])
    last = datetime.date.fromisoformat(sys.argv[3])
    sales = ZERO
    groups = {"metodo": {}, "turno": {}, "zona": {}, "vendedor": {}, "mesa": {}}
    net = [ZERO] * 4
    tax = [ZERO] * 4

    def add(group, key, value):
        groups[group][key] = groups[group].get(key, ZERO) + value

    headers = 0
    for h in year_records(data, "datos_dc.dbf", "FECHA", first, last):
        total = amount(h["TOTAL_EU"])
        headers += 1
        sales += total
        add("metodo", int(h["FPAGO"] or 0), total)
        add("turno", slot(h["TURNO"], ("U", "M", "T", "N")), total)
        add("zona", slot(h["ZONA"], ("A", "B", "C", "D")), total)
        waiter = int(h["OPERADOR"] or 0)
        add("vendedor", waiter if 1 <= waiter <= 10 else "otro", total)
        add("mesa", int(h["MESA"] or 0), total)
        for k in range(4):
            net[k] += amount(h["NETO%d_EU" % (k + 1)])
            tax[k] += amount(h["IVA%d_EU" % (k + 1)])
    payments = sum((amount(p["IMPORTE_EU"]) for p in year_records(data, "datos_cj.dbf", "FECHA", first, last)), ZERO)
    pending = sum((amount(p["PTE_EU"]) for p in records(table_file(data, "datos_i.dbf"), "FECHA", first, last)), ZERO)
    collected = sum((amount(p["TOTAL_EU"]) for p in records(table_file(data, "datos_ip.dbf"), "FECHA_C", first, last)),
                    ZERO)
    print("cabeceras", headers)
    print("ventas", sales)
    print("pendiente", pending)
    print("cobrado", collected)
    print("pagos", payments)
    for group in ("metodo", "turno", "zona", "vendedor", "mesa"):
        for key in sorted(groups[group], key=lambda k: (isinstance(k, str), str(k).zfill(6))):
            if groups[group][key] != 0:
                print(group, key, groups[group][key])
    print("neto", *net)
    print("iva", *tax)

    families = {}
    totals = {"cost": ZERO, "sale": ZERO, "con": ZERO, "invi": ZERO}
    for line in year_records(data, "datos_dl.dbf", "FECHA", first, last):
        kind = line_class(line["CON_PROPIO"], line["INVITACION"], line["PRESTAMO"])
        if kind is None:
            continue
        row = families.setdefault(int(line["FAMILIA"] or 0), {"cost": ZERO, "sale": ZERO, "con": ZERO, "invi": ZERO})
        cost = (decimal.Decimal(str(line["CANTIDAD"] or 0)) * decimal.Decimal(str(line["COSTO_EU"] or 0))).quantize(
            CENT, rounding=decimal.ROUND_HALF_UP)
        value = amount(line["IMPORTE_EU"])
        for target in (row, totals):
            target["cost"] += cost
            target[kind] += value
    for code in sorted(families):
        r = families[code]
        print("familia", code, r["cost"], r["sale"], r["con"], r["invi"], r["sale"] - r["cost"])
    print("familias", totals["cost"], totals["sale"], totals["con"], totals["invi"], totals["sale"] - totals["cost"])


main()
