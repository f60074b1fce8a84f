#!/usr/bin/env python3
"""Stores decoded rows into a well's SQLite file at a steady rate, as the upload system would.

Usage: store_rows.py <well.db> <rows-per-second> <seconds>
Every 100 ms one transaction of rows-per-second / 10 rows, all at the current local time (with
milliseconds) and parameter 1; each row's value is the next sequence number and its well number
the time of storing in milliseconds since the epoch, which ws_clients.py --rows reads back.
Prints the rows stored.
"""
import datetime
import sqlite3
import sys
import time


def main():
    path, rate, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    db = sqlite3.connect(path, timeout=30, isolation_level=None)
    db.execute("PRAGMA journal_mode=WAL")
    seq = 0
    per_step = max(1, rate // 10)
    start = time.monotonic()
    steps = int(seconds * 10)
    for step in range(steps):
        delay = start + step * 0.1 - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        now = datetime.datetime.now()
        stamp = now.strftime("%Y-%m-%d %H:%M:%S.") + f"{now.microsecond // 1000:03d}"
        stored_ms = str(int(now.timestamp() * 1000))
        rows = [(stored_ms, 1000.0, stamp, 1, seq + i + 1, 0.01, 0) for i in range(per_step)]
        seq += per_step
        db.execute("BEGIN")
        db.executemany("INSERT INTO DECODETABLE ([4301],[4303],[4304],[4305],[4306],[4307],[4311]) "
                       "VALUES (?,?,?,?,?,?,?)", rows)
        db.execute("COMMIT")
    print(f"stored: {steps * per_step} rows in {time.monotonic() - start:.0f} s")


if __name__ == "__main__":
    main()
