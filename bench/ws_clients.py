#!/usr/bin/env python3
"""Holds WebSocket subscriptions to the server's /ws for a bounded time (loopback only).

Usage: ws_clients.py <port> <count> <seconds> <well-name-prefix-format>
Opens <count> connections, subscribes connection i to the well named by the format with i + 2
(e.g. "W%04d"), reads frames until the time is up, then closes all; prints the number of
messages received and of connections that ended early.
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


def main():
    port, count, seconds, fmt = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
    sel = selectors.DefaultSelector()
    for i in range(count):
        sel.register(open_subscription(port, fmt % (i + 2)), selectors.EVENT_READ)
    received_bytes = 0
    ended = 0
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for key, _ in sel.select(timeout=max(0.0, min(1.0, deadline - time.monotonic()))):
            try:
                data = key.fileobj.recv(65536)
            except BlockingIOError:
                continue
            if not data:
                ended += 1
                sel.unregister(key.fileobj)
                key.fileobj.close()
            else:
                received_bytes += len(data)
    for key in list(sel.get_map().values()):
        key.fileobj.close()
    print(f"websocket: {count} subscriptions, {received_bytes} bytes received, {ended} ended early")


if __name__ == "__main__":
    main()
