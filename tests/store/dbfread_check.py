"""Reads a .dbf with dbfread, a reader independent of KORBAN's engine, and prints JSON lines for
the tests to compare with: first {"encoding": ..., "language_driver": ...}, then one object per
record, live records first, each with "_deleted". Dates are "YYYY-MM-DD"; memos are
{"base64": bytes}, plus "text" (decoded with the table's encoding) when that is clean.

dbfread 2.0 reads dBase IV memos with the block header counted out of the stated length and
cuts them at the first 0x1F byte, which breaks binary memos; so dbfread only supplies each memo's
block number and the memo bytes are read here from the .dbt following the published layout.

Usage: dbfread_check.py TABLE.dbf [ENCODING]
"""
import base64
import datetime
import json
import os
import struct
import sys

import dbfread


class MemoBlockParser(dbfread.FieldParser):
    def parseM(self, field, data):
        digits = data.strip(b" \x00")
        return int(digits) if digits else 0


def memo_file(dbf_path):
    stem, _ = os.path.splitext(dbf_path)
    for ext in (".dbt", ".DBT"):
        if os.path.exists(stem + ext):
            with open(stem + ext, "rb") as f:
                return f.read()
    return b""


def memo_bytes(dbt, block):
    """dBase IV: block size at header offset 20; a memo block starts FF FF 08 00 and a 32-bit
    length that counts the 8-byte block header. Older memos end with 1A 1A."""
    block_size = struct.unpack("<H", dbt[20:22])[0] or 512
    start = block * block_size
    if dbt[start:start + 4] == b"\xff\xff\x08\x00":
        length = struct.unpack("<I", dbt[start + 4:start + 8])[0]
        return dbt[start + 8:start + length]
    end = dbt.find(b"\x1a\x1a", start)
    return dbt[start:end if end >= 0 else len(dbt)]


def memo_value(dbt, block, encoding):
    if block == 0:
        return None
    raw = memo_bytes(dbt, block)
    out = {"base64": base64.b64encode(raw).decode("ascii")}
    try:
        out["text"] = raw.decode(encoding)
    except UnicodeDecodeError:
        pass
    return out


def plain(value):
    if isinstance(value, datetime.date):
        return value.isoformat()
    return value


def main():
    path = sys.argv[1]
    options = {"parserclass": MemoBlockParser}
    if len(sys.argv) > 2:
        options["encoding"] = sys.argv[2]
    table = dbfread.DBF(path, **options)
    dbt = memo_file(path)
    memo_fields = {f.name for f in table.fields if f.type == "M"}
    print(json.dumps({"encoding": table.encoding, "language_driver": table.header.language_driver}))
    for deleted, records in ((False, table.records), (True, table.deleted)):
        for record in records:
            out = {"_deleted": deleted}
            for name, value in record.items():
                out[name] = memo_value(dbt, value, table.encoding) if name in memo_fields else plain(value)
            print(json.dumps(out))


if __name__ == "__main__":
    main()
