#!/usr/bin/env python3
"""Holds WebSocket subscriptions to the server's /ws for a bounded time (loopback only).

Usage: ws_clients.py <port> <count> <seconds> <well-name-format> [--rate BYTES] [--rows]
Opens <count> connections, subscribes connection i to the well named by the format with i + 2
(e.g. "W%04d"; a name without "%" subscribes every connection to that one well), reads frames
until the time is up, then closes all; prints the number of bytes received and of connections
that ended early.
  --rate BYTES  each connection reads at most BYTES a second (a slow reader); unlimited otherwise.
  --rows        reads the messages as the rows that store_rows.py stores (the value a sequence
                number, the well number the time of storing in milliseconds) and prints the rows
                received, the rows a connection missed or got twice or out of order, and the time
                from storing a row to receiving it.
"""
import base64
import json
import os
import selectors
import socket
import struct
import sys
import time


def open_subscription(port, well):
    sock = socket.create_connection(("127.0.0.1", port), timeout=10)
    key = base64.b64encode(os.urandom(16)).decode()
    sock.sendall((f"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\nOrigin: http://127.0.0.1\r\n\r\n")
                 .encode())
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = sock.recv(4096)
        if not chunk:
            raise RuntimeError("handshake refused")
        head += chunk
    if not head.startswith(b"HTTP/1.1 101"):
        raise RuntimeError(head.split(b"\r\n")[0].decode())
    payload = json.dumps({"id": well, "lang": "zh"}).encode()
    mask = os.urandom(4)
    masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    sock.sendall(struct.pack("!BB", 0x81, 0x80 | len(payload)) + mask + masked)
    sock.setblocking(False)
    return sock


class Rows:
    """The server's frames of one connection read as row batches: sequence and latency checks."""

    def __init__(self):
        self.buffer = bytearray()
        self.last = None  # the sequence number of the last row received
        self.rows = 0
        self.missed = 0
        self.disorder = 0  # rows received twice or out of order
        self.latencies = []

    def feed(self, data, now_ms):
        self.buffer += data
        while len(self.buffer) >= 2:
            length = self.buffer[1] & 0x7F
            at = 2
            if length == 126:
                if len(self.buffer) < 4:
                    return
                length = struct.unpack("!H", self.buffer[2:4])[0]
                at = 4
            elif length == 127:
                if len(self.buffer) < 10:
                    return
                length = struct.unpack("!Q", self.buffer[2:10])[0]
                at = 10
            if len(self.buffer) < at + length:
                return
            opcode = self.buffer[0] & 0x0F
            payload = bytes(self.buffer[at:at + length])
            del self.buffer[:at + length]
            if opcode == 1:
                self.message(json.loads(payload), now_ms)

    def message(self, msg, now_ms):
        if msg.get("type") != 0 or not msg.get("msg"):
            return
        for row in msg["msg"]:
            seq = int(float(row["decodevalue"]))
            if self.last is not None:
                if seq <= self.last:
                    self.disorder += 1
                    continue
                self.missed += seq - self.last - 1
            self.last = seq
            self.rows += 1
            self.latencies.append(now_ms - int(row["wellnum"]))


def percentile(values, p):
    if not values:
        return 0
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * p))]


def main():
    args = sys.argv[1:]
    rate = None
    rows = False
    if "--rate" in args:
        i = args.index("--rate")
        rate = float(args[i + 1])
        del args[i:i + 2]
    if "--rows" in args:
        args.remove("--rows")
        rows = True
    port, count, seconds, fmt = int(args[0]), int(args[1]), float(args[2]), args[3]
    sel = selectors.DefaultSelector()
    conns = []
    for i in range(count):
        sock = open_subscription(port, fmt % (i + 2) if "%" in fmt else fmt)
        conn = {"sock": sock, "read": 0, "rows": Rows() if rows else None, "open": True}
        conns.append(conn)
        if rate is None:
            sel.register(sock, selectors.EVENT_READ, conn)
    received_bytes = 0
    ended = 0
    start = time.monotonic()
    deadline = start + seconds

    def take(conn, limit):
        nonlocal received_bytes, ended
        try:
            data = conn["sock"].recv(limit)
        except BlockingIOError:
            return
        if not data:
            ended += 1
            conn["open"] = False
            if rate is None:
                sel.unregister(conn["sock"])
            conn["sock"].close()
            return
        received_bytes += len(data)
        conn["read"] += len(data)
        if conn["rows"]:
            conn["rows"].feed(data, int(time.time() * 1000))

    while time.monotonic() < deadline:
        if rate is None:
            for key, _ in sel.select(timeout=max(0.0, min(1.0, deadline - time.monotonic()))):
                take(key.data, 65536)
        else:
            # Each connection takes what its rate allows so far, a little at a time.
            time.sleep(0.01)
            allowed = rate * (time.monotonic() - start)
            for conn in conns:
                if conn["open"] and conn["read"] < allowed:
                    take(conn, int(min(65536, allowed - conn["read"])) or 1)
    for conn in conns:
        if conn["open"]:
            conn["sock"].close()
    print(f"websocket: {count} subscriptions, {received_bytes} bytes received, {ended} ended early")
    if rows:
        got = [c["rows"] for c in conns]
        total = sum(r.rows for r in got)
        latencies = [x for r in got for x in r.latencies]
        print(f"rows: {total} received ({total / seconds:.0f}/s, fewest on one connection"
              f" {min(r.rows for r in got)}), {sum(r.missed for r in got)} missed,"
              f" {sum(r.disorder for r in got)} twice or out of order; from storing to receiving"
              f" p50 {percentile(latencies, 0.5)} ms, p99 {percentile(latencies, 0.99)} ms,"
              f" max {max(latencies, default=0)} ms")


if __name__ == "__main__":
    main()
