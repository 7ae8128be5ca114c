#!/usr/bin/env python3
"""Writes the rows of a map file's content tables in fuzz_mapfile's input form, to seed its corpus:
    fuzz/maprows.py map.qmap > fuzz/corpus/mapfile/name.rows"""
import sqlite3
import sys

TABLES = ["Slices", "Nodes", "Links", "LinkPoints", "Attachments", "Hyperlinks"]


def cell(value):
    if value is None:
        return "\\N"
    if isinstance(value, bytes):
        return "\\x" + value.hex()
    text = str(value)
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def main(path):
    db = sqlite3.connect(path)
    db.text_factory = lambda b: b.decode("utf-8", "surrogateescape")
    for table in TABLES:
        cursor = db.execute(f'SELECT * FROM "{table}" ORDER BY rowid')
        names = [d[0] for d in cursor.description]
        for row in cursor:
            print("\t".join([table] + [f"{n}={cell(v)}" for n, v in zip(names, row)]))


if __name__ == "__main__":
    main(sys.argv[1])
