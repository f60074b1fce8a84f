#!/usr/bin/env python3
"""Login clients for bench/login_load.sh (loopback only, every wait bounded).

storm: --clients connections, spread over the --sources addresses (each client binds its socket to
    one of them), each sending logins of --user with --password back to back for --seconds;
    prints the logins answered per second after the first second, and the answers.
fairness: --probes logins of --probe-user with its right --probe-password, one after another from
    --probe-source, first alone, then while a storm as above runs; prints the median and the
    slowest probe of each and the ratio of the medians.
Addresses: a list "127.0.0.1,127.0.0.2" or a range "127.0.1.1-64".
"""
import argparse
import collections
import http.client
import json
import statistics
import sys
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the checkout


def addresses(text):
    if "-" in text:
        first, count = text.rsplit("-", 1)
        prefix, start = first.rsplit(".", 1)
        return [f"{prefix}.{int(start) + i}" for i in range(int(count) - int(start) + 1)]
    return text.split(",")


def login(conn, user, password):
    conn.request("POST", "/veskora/login", json.dumps({"username": user, "password": password}),
                 {"Content-Type": "application/json"})
    return json.loads(conn.getresponse().read()).get("r")


class Storm:
    def __init__(self, port, sources, clients, user, password):
        self.stop = threading.Event()
        self.lock = threading.Lock()
        self.done = []  # the time each login was answered
        self.answers = collections.Counter()
        self.threads = [threading.Thread(target=self.client, args=(port, sources[i % len(sources)], user, password))
                        for i in range(clients)]

    def client(self, port, source, user, password):
        conn = None
        while not self.stop.is_set():
            try:
                if conn is None:
                    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120, source_address=(source, 0))
                r = login(conn, user, password)
            except (OSError, http.client.HTTPException, ValueError) as e:
                r = type(e).__name__
                conn = None
            with self.lock:
                self.done.append(time.perf_counter())
                self.answers[r] += 1

    def start(self):
        self.started = time.perf_counter()
        for t in self.threads:
            t.start()

    def end(self):
        self.ended = time.perf_counter()
        self.stop.set()
        for t in self.threads:
            t.join(timeout=300)

    def rate(self):
        """Logins answered per second from the first second after the start to the end."""
        begin = self.started + 1
        n = sum(1 for t in self.done if begin <= t <= self.ended)
        return n / (self.ended - begin)


def storm(args):
    s = Storm(args.port, addresses(args.sources), args.clients, args.user, args.password)
    s.start()
    time.sleep(args.seconds)
    s.end()
    print(f"storm: {args.clients} clients at {len(addresses(args.sources))} addresses, {args.seconds:.0f} s: "
          f"{s.rate():.1f} logins/s; answers {dict(s.answers)}")


def probes(args):
    conn = http.client.HTTPConnection("127.0.0.1", args.port, timeout=120, source_address=(args.probe_source, 0))
    times, answers = [], collections.Counter()
    for _ in range(args.probes):
        start = time.perf_counter()
        answers[login(conn, args.probe_user, args.probe_password)] += 1
        times.append((time.perf_counter() - start) * 1000)
        time.sleep(args.pause)
    conn.close()
    return times, answers


def fairness(args):
    alone, alone_answers = probes(args)
    s = Storm(args.port, addresses(args.sources), args.clients, args.user, args.password)
    s.start()
    time.sleep(1)
    loaded, loaded_answers = probes(args)
    s.end()
    a, b = statistics.median(alone), statistics.median(loaded)
    print(f"right login from {args.probe_source} alone: median {a:.1f} ms, slowest {max(alone):.1f} ms, "
          f"answers r {dict(alone_answers)}")
    print(f"right login from {args.probe_source} during {args.clients} wrong-login clients at "
          f"{len(addresses(args.sources))} addresses: median {b:.1f} ms, slowest {max(loaded):.1f} ms, "
          f"answers r {dict(loaded_answers)}")
    print(f"ratio of the medians, during / alone: {b / a:.2f}; storm meanwhile {s.rate():.1f} logins/s, "
          f"answers {dict(s.answers)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    for name in ("storm", "fairness"):
        p = sub.add_parser(name)
        p.add_argument("--port", type=int, required=True)
        p.add_argument("--sources", default="127.0.0.1")
        p.add_argument("--clients", type=int, default=64)
        p.add_argument("--user", default="engineer")
        p.add_argument("--password", default="wrong-password")
        p.add_argument("--seconds", type=float, default=10)
        p.add_argument("--probe-source", default="127.0.0.2")
        p.add_argument("--probe-user", default="admin")
        p.add_argument("--probe-password", default="demo-admin")
        p.add_argument("--probes", type=int, default=15)
        p.add_argument("--pause", type=float, default=0.2)
    args = parser.parse_args()
    {"storm": storm, "fairness": fairness}[args.command](args)


if __name__ == "__main__":
    main()
