#!/usr/bin/env python3
"""Hostile clients for bench/hostile_load.sh (loopback only, every wait bounded).

hold: opens idle keep-alive connections (each sends one GET and reads its answer) and optional
    WebSocket subscriptions, writes a summary to --ready once all are open, then keeps them open
    (reading whatever arrives) until the file --release exists or --seconds have passed.
bodies: sends --count requests at once, each announcing a --length byte body and sending it in full
    as fast as the server takes it, while reading the answer; samples the server's VmRSS every
    50 ms; prints the status lines, the times to answer and the memory.
logins: wrong-password logins of --names, one after another on one keep-alive connection, the
    names taking turns, --rounds of each after --warmup; prints each name's median and quartiles
    and the ratios of the medians.
"""
import argparse
import collections
import errno
import http.client
import json
import os
import selectors
import socket
import statistics
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the checkout
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ws_clients import open_subscription  # noqa: E402


def status_of(head):
    line = head.split(b"\r\n", 1)[0].decode("latin-1")
    parts = line.split(" ")
    return parts[1] if len(parts) > 1 and line.startswith("HTTP/") else "?"


def content_length(head):
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            return int(value.strip())
    return 0


class Pending:
    def __init__(self, sock):
        self.sock = sock
        self.connected = False
        self.data = b""


def open_idle(port, count, path, deadline, window):
    """Opens `count` connections, at most `window` of them waiting at a time; returns the idle
    sockets (answered and kept open) and a counter of outcomes."""
    request = f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode()
    sel = selectors.DefaultSelector()
    outcomes = collections.Counter()
    idle = []
    started = 0
    waiting = 0
    while (started < count or waiting) and time.monotonic() < deadline:
        while started < count and waiting < window:
            started += 1
            sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            sock.setblocking(False)
            err = sock.connect_ex(("127.0.0.1", port))
            if err not in (0, errno.EINPROGRESS):
                outcomes[f"connect error {errno.errorcode.get(err, err)}"] += 1
                sock.close()
                continue
            sel.register(sock, selectors.EVENT_WRITE, Pending(sock))
            waiting += 1
        for key, _ in sel.select(timeout=0.5):
            p = key.data
            ended = None
            if not p.connected:
                err = p.sock.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR)
                if err:
                    ended = f"connect error {errno.errorcode.get(err, err)}"
                else:
                    p.connected = True
                    p.sock.send(request)
                    sel.modify(p.sock, selectors.EVENT_READ, p)
            else:
                try:
                    chunk = p.sock.recv(65536)
                except (BlockingIOError, InterruptedError):
                    continue
                except OSError as e:
                    chunk = None
                    ended = f"read error {errno.errorcode.get(e.errno, e.errno)}"
                if chunk == b"":
                    ended = "closed before the answer"
                elif chunk:
                    p.data += chunk
                    head, sep, body = p.data.partition(b"\r\n\r\n")
                    if sep and len(body) >= content_length(head):
                        outcomes[f"status {status_of(head)}"] += 1
                        sel.unregister(p.sock)
                        waiting -= 1
                        idle.append(p.sock)
                        continue
            if ended:
                outcomes[ended] += 1
                sel.unregister(p.sock)
                p.sock.close()
                waiting -= 1
    for key in list(sel.get_map().values()):
        outcomes["no answer in time"] += 1
        key.fileobj.close()
    sel.close()
    return idle, outcomes


def hold(args):
    start = time.monotonic()
    deadline = start + args.seconds
    idle, outcomes = open_idle(args.port, args.count, args.path, deadline, args.window)
    opened_idle = time.monotonic() - start
    subscriptions = []
    wells = [w for w in args.wells.split(",") if w] if args.wells else []
    for i in range(args.ws):
        if time.monotonic() >= deadline:
            outcomes["websocket: no time left"] += 1
            continue
        try:
            subscriptions.append(open_subscription(args.port, wells[i % len(wells)]))
        except (OSError, RuntimeError) as e:
            outcomes[f"websocket refused: {e}"] += 1
    summary = (f"{len(idle)} idle connections open ({dict(outcomes)}) in {opened_idle:.1f} s, "
               f"{len(subscriptions)} WebSocket subscriptions")
    with open(args.ready + ".tmp", "w") as f:
        f.write(summary + "\n")
    os.rename(args.ready + ".tmp", args.ready)

    sel = selectors.DefaultSelector()
    for sock in idle + subscriptions:
        sock.setblocking(False)
        sel.register(sock, selectors.EVENT_READ)
    ws_set = set(subscriptions)
    closed = collections.Counter()
    ws_bytes = 0
    while time.monotonic() < deadline and not os.path.exists(args.release):
        for key, _ in sel.select(timeout=0.1):
            try:
                data = key.fileobj.recv(65536)
            except (BlockingIOError, InterruptedError):
                continue
            except OSError:
                data = b""
            if data and key.fileobj in ws_set:
                ws_bytes += len(data)
            elif not data:
                closed["websocket" if key.fileobj in ws_set else "idle"] += 1
                sel.unregister(key.fileobj)
                key.fileobj.close()
    released = os.path.exists(args.release)
    for key in list(sel.get_map().values()):
        key.fileobj.close()
    print(f"{summary}; held {time.monotonic() - start:.1f} s "
          f"({'released' if released else 'time limit reached'}), closed by the server meanwhile: "
          f"{closed['idle']} idle, {closed['websocket']} WebSocket; {ws_bytes} WebSocket bytes received")


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class Upload:
    def __init__(self, sock, head, length):
        self.sock = sock
        self.out = memoryview(head)
        self.left = length  # body bytes not yet in `out`
        self.sent = 0
        self.answer = b""
        self.answered_at = None
        self.status = None
        self.eof = False  # the server closed its side
        self.send_error = None
        self.finished_at = None

    def sending(self):
        return self.send_error is None and (len(self.out) or self.left)

    def interest(self):
        return (0 if self.eof else selectors.EVENT_READ) | (selectors.EVENT_WRITE if self.sending() else 0)

    def end(self):
        if self.send_error:
            return f"send refused ({self.send_error})"
        return "body sent whole" if not self.sending() else "still sending"


def bodies(args):
    head = (f"POST {args.path} HTTP/1.1\r\nHost: 127.0.0.1:{args.port}\r\nContent-Type: application/json\r\n"
            f"Content-Length: {args.length}\r\n\r\n").encode()
    block = memoryview(b"[" + b"1," * (args.block // 2 - 1) + b"1")  # body bytes, sent over and over
    baseline = rss_kib(args.pid)
    samples = [baseline]
    sel = selectors.DefaultSelector()
    uploads = []
    start = time.monotonic()
    deadline = start + args.seconds
    for _ in range(args.count):
        sock = socket.create_connection(("127.0.0.1", args.port), timeout=10)
        sock.setblocking(False)
        u = Upload(sock, head, args.length)
        uploads.append(u)
        sel.register(sock, u.interest(), u)
    next_sample = start + 0.05
    # Each request sends its body (also after the server has closed its side, until the server
    # refuses more) and reads until the server closes.
    while sel.get_map() and time.monotonic() < deadline:
        for key, events in sel.select(timeout=0.01):
            u = key.data
            if events & selectors.EVENT_READ:
                try:
                    chunk = u.sock.recv(65536)
                except (BlockingIOError, InterruptedError):
                    chunk = None
                except OSError as e:
                    chunk = b""
                    u.send_error = u.send_error or errno.errorcode.get(e.errno, e.errno)
                if chunk:
                    u.answer += chunk
                    if u.status is None and b"\r\n" in u.answer:
                        u.status = status_of(u.answer)
                        u.answered_at = time.monotonic() - start
                elif chunk == b"":
                    u.eof = True
            if events & selectors.EVENT_WRITE and u.sending():
                try:
                    if not len(u.out):
                        u.out = block[:min(len(block), u.left)]
                        u.left -= len(u.out)
                    n = u.sock.send(u.out)
                    u.out = u.out[n:]
                    u.sent += n
                except (BlockingIOError, InterruptedError):
                    pass
                except OSError as e:
                    u.send_error = errno.errorcode.get(e.errno, e.errno)
            if u.interest():
                sel.modify(u.sock, u.interest(), u)
            else:
                u.finished_at = time.monotonic() - start
                sel.unregister(u.sock)
                u.sock.close()
        now = time.monotonic()
        if now >= next_sample:
            samples.append(rss_kib(args.pid))
            next_sample = now + 0.05
    elapsed = time.monotonic() - start
    for key in list(sel.get_map().values()):
        key.fileobj.close()
    # A few samples after the end, for memory that is released late or not at all.
    for _ in range(10):
        time.sleep(0.05)
        samples.append(rss_kib(args.pid))
    statuses = collections.Counter(u.status or "none" for u in uploads)
    ends = collections.Counter(u.end() for u in uploads)
    finished = sorted(u.finished_at for u in uploads if u.finished_at is not None)
    times = sorted(u.answered_at for u in uploads if u.answered_at is not None)
    sent = sorted(u.sent for u in uploads)
    known = [s for s in samples if s is not None]
    print(f"status lines: {dict(statuses)}")
    if times:
        print(f"time to the status line: first {times[0] * 1000:.1f} ms, median {times[len(times) // 2] * 1000:.1f} ms, "
              f"last {times[-1] * 1000:.1f} ms")
    print(f"bytes sent per request (head and body): least {sent[0]:,}, most {sent[-1]:,} of {args.length + len(head):,}")
    print(f"connections: {dict(ends)}; {len(finished)} ended, the last after "
          f"{finished[-1] if finished else float('nan'):.2f} s; run {elapsed:.2f} s")
    if baseline is not None and known:
        print(f"VmRSS: before {baseline / 1024:.1f} MiB, highest sample {max(known) / 1024:.1f} MiB "
              f"(+{(max(known) - baseline) / 1024:.1f} MiB), after {known[-1] / 1024:.1f} MiB; {len(known)} samples")


def logins(args):
    names = args.names.split(",")
    conn = http.client.HTTPConnection("127.0.0.1", args.port, timeout=args.timeout)
    times = {name: [] for name in names}
    answers = {name: collections.Counter() for name in names}
    for n in range(args.warmup + args.rounds):
        shift = n % len(names)  # each name in turn goes first, so none always follows the same one
        for name in names[shift:] + names[:shift]:
            body = json.dumps({"username": name, "password": args.password})
            start = time.perf_counter()
            conn.request("POST", "/veskora/login", body, {"Content-Type": "application/json"})
            answer = conn.getresponse().read()
            elapsed = time.perf_counter() - start
            if n >= args.warmup:
                times[name].append(elapsed * 1000)
                answers[name][json.loads(answer).get("r")] += 1
    medians = {}
    for name in names:
        t = sorted(times[name])
        quartiles = statistics.quantiles(t, n=4)
        medians[name] = statistics.median(t)
        print(f"{name}: median {medians[name]:.1f} ms, quartiles {quartiles[0]:.1f} / {quartiles[2]:.1f} ms, "
              f"least {t[0]:.1f} ms, most {t[-1]:.1f} ms; {len(t)} logins, answers r {dict(answers[name])}")
    first = names[0]
    ratios = ", ".join(f"{name} {medians[name] / medians[first]:.3f}" for name in names)
    print(f"medians relative to {first}: {ratios}")
    print(f"largest / smallest median: {max(medians.values()) / min(medians.values()):.3f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    h = sub.add_parser("hold")
    h.add_argument("--port", type=int, required=True)
    h.add_argument("--count", type=int, required=True)
    h.add_argument("--path", default="/test")
    h.add_argument("--ws", type=int, default=0)
    h.add_argument("--wells", default="")
    h.add_argument("--window", type=int, default=256)
    h.add_argument("--ready", required=True)
    h.add_argument("--release", required=True)
    h.add_argument("--seconds", type=float, default=120)
    b = sub.add_parser("bodies")
    b.add_argument("--port", type=int, required=True)
    b.add_argument("--count", type=int, default=16)
    b.add_argument("--length", type=int, default=66060288)
    b.add_argument("--path", default="/veskora/loginOut")
    b.add_argument("--pid", type=int, required=True)
    b.add_argument("--block", type=int, default=1 << 20)
    b.add_argument("--seconds", type=float, default=60)
    g = sub.add_parser("logins")
    g.add_argument("--port", type=int, required=True)
    g.add_argument("--names", required=True)
    g.add_argument("--password", default="wrong-password")
    g.add_argument("--rounds", type=int, default=60)
    g.add_argument("--warmup", type=int, default=3)
    g.add_argument("--timeout", type=float, default=60)
    args = parser.parse_args()
    {"hold": hold, "bodies": bodies, "logins": logins}[args.command](args)


if __name__ == "__main__":
    main()
