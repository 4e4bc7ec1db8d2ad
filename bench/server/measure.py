#!/usr/bin/env python3
"""bench/server/run's measurements; see there. Usage: measure.py BUILD OUT QUICK SCRIPTS"""
import base64
import hashlib
import json
import os
import random
import re
import resource
import secrets
import sqlite3
import subprocess
import sys
import time

build, out, quick, scripts = sys.argv[1], sys.argv[2], sys.argv[3] == "1", sys.argv[4]
server_program = os.path.join(build, "server", "dropshaft-server")
verify_program = os.path.join(build, "server", "dropshaft-verify")
game = os.path.join(build, "app", "dropshaft")
seconds = 3 if quick else 10
ACCOUNTS = 1_000_000
TOKENS = 2000

cores = sorted(os.sched_getaffinity(0))
if len(cores) < 2:
    print("bench/server: needs two cores at least (one for the server, one for the load)", file=sys.stderr)
    sys.exit(1)
server_core = cores[1] if len(cores) > 2 else cores[0]
load_cores = [c for c in cores if c != server_core][:4]
rows = []  # what, figure, reference, ratio, goal, met


def row(what, figure, unit, reference, ref_unit, goal, met):
    ratio = figure / reference if reference else float("nan")
    rows.append((what, f"{figure:,.1f} {unit}", f"{reference:,.1f} {ref_unit}", f"{ratio:.2f}", goal, met))


def b64url(raw):
    return base64.urlsafe_b64encode(raw).decode().rstrip("=")


# --------------------------------------------------------- the database
data = os.path.join(out, "data")
print("bench/server: making the database (a million accounts)", file=sys.stderr)
subprocess.run([server_program, "--data", data, "--port", "0", "--workers", "0", "--routes"], check=True,
               capture_output=True)
# The server makes its schema at its first start; it is stopped at once.
first = subprocess.Popen([server_program, "--data", data, "--port", "0", "--workers", "0"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
first.stdout.readline()
first.terminate()
first.wait(timeout=30)

db = sqlite3.connect(os.path.join(data, "dropshaft.db"))
db.execute("PRAGMA journal_mode=WAL")
db.execute("PRAGMA synchronous=OFF")
rng = random.Random(24)
now_ms = int(time.time() * 1000)
salt = b"s" * 16
devices = []  # (deviceId, secret) of the players who sign in
tokens = []
with db:
    def accounts():
        for i in range(ACCOUNTS):
            yield (f"a{i:07d}", f"device-{i:010d}", salt, b"h" * 32, f"Player {i}", now_ms)
    db.executemany("INSERT INTO accounts VALUES (?,?,?,?,?,?)", accounts())
    # Scores as a run's score spreads: most small, a long tail.
    def entries():
        for i in range(ACCOUNTS):
            yield ("all-time", f"a{i:07d}", int(rng.expovariate(1 / 120)), now_ms - rng.randrange(10**9), f"r{i:07d}")
    db.executemany("INSERT INTO board_entries (board, account_id, score, at, run_id) VALUES (?,?,?,?,?)", entries())
    for k in range(TOKENS):
        i = rng.randrange(ACCOUNTS)
        token = b64url(secrets.token_bytes(32))
        tokens.append(token)
        db.execute("INSERT INTO tokens VALUES (?,?,?)", (hashlib.sha256(token.encode()).digest(), f"a{i:07d}",
                                                        now_ms + 86_400_000))
        secret = b64url(secrets.token_bytes(32))
        device = f"bench-device-{k:06d}"
        db.execute("INSERT INTO accounts VALUES (?,?,?,?,?,?)",
                   (f"b{k:06d}", device, salt, hashlib.sha256(salt + secret.encode()).digest(), f"Bench {k}", now_ms))
        devices.append((device, secret))
db.execute("DELETE FROM board_scores")
db.execute("INSERT INTO board_scores SELECT board, score, count(*) FROM board_entries GROUP BY board, score")
db.execute("DELETE FROM board_score_groups")
db.execute("INSERT INTO board_score_groups SELECT board, score >> 6, sum(entries) FROM board_scores GROUP BY board, score >> 6")
db.commit()
db.execute("ANALYZE")
db.close()
with open(os.path.join(out, "tokens.txt"), "w") as f:
    f.write("\n".join(tokens) + "\n")
with open(os.path.join(out, "devices.txt"), "w") as f:
    f.write("\n".join(f"{d} {s}" for d, s in devices) + "\n")

# A replay to submit: a seeded run the game records.
replay = os.path.join(out, "replay.json")
subprocess.run([game, "--headless", "--autoplay", "--seconds", "60", "--seed", "7", "--record", replay,
                "--data-dir", os.path.join(out, "game")], check=True, capture_output=True)

# ------------------------------------------------------------ the server
log = open(os.path.join(out, "server.log"), "w")
server = subprocess.Popen(["taskset", "-c", str(server_core), server_program, "--data", data, "--port", "0",
                           "--workers", "0", "--io-threads", "1", "--threads", "2", "--rate-per-address", "0",
                           "--rate-per-account", "0"], stdout=subprocess.PIPE, stderr=log, text=True)
line = server.stdout.readline()
match = re.search(r"http://127\.0\.0\.1:(\d+)", line)
if not match:
    print(f"bench/server: the server did not start: {line}", file=sys.stderr)
    sys.exit(1)
base = f"http://127.0.0.1:{match.group(1)}"


def wrk(name, path, script=None, env=None, connections=64):
    command = ["taskset", "-c", ",".join(map(str, load_cores)), "wrk", f"-t{len(load_cores)}", f"-c{connections}",
               f"-d{seconds}s", "--latency"]
    if script:
        command += ["-s", os.path.join(scripts, script)]
    result = subprocess.run(command + [base + path], capture_output=True, text=True, env={**os.environ, **(env or {})})
    with open(os.path.join(out, f"wrk-{name}.txt"), "w") as f:
        f.write(result.stdout + result.stderr)
    rate = re.search(r"Requests/sec:\s+([\d.]+)", result.stdout)
    p99 = re.search(r"99%\s+([\d.]+)(us|ms|s)\b", result.stdout)
    bad = re.search(r"Non-2xx or 3xx responses: (\d+)", result.stdout)
    errors = re.search(r"Socket errors: (.*)", result.stdout)
    if not rate or not p99:
        print(f"bench/server: wrk said nothing for {name}:\n{result.stdout}{result.stderr}", file=sys.stderr)
        return None, None, True
    scale = {"us": 0.001, "ms": 1.0, "s": 1000.0}[p99.group(2)]
    return float(rate.group(1)), float(p99.group(1)) * scale, bool(bad) or bool(errors)


def http_row(what, name, path, goal_rate, goal_p99, script=None, env=None, reference=None, ref_unit="req/s"):
    time.sleep(1)  # what the row before left queued is answered first
    rate, p99, failed = wrk(name, path, script, env)
    if rate is None:
        rows.append((what, "not measured", "", "", "", "NO"))
        return
    reference = reference or goal_rate
    met = rate >= goal_rate and (goal_p99 is None or p99 <= goal_p99) and not failed
    goal = f">= {goal_rate:,} req/s" + (f", p99 <= {goal_p99} ms" if goal_p99 else "")
    row(f"{what} (p99 {p99:.2f} ms{', errors' if failed else ''})", rate, "req/s", reference, ref_unit, goal,
        "yes" if met else "NO")


print("bench/server: top 100 of the all-time board", file=sys.stderr)
http_row("top-100 of the all-time board, 1 M entries", "top", "/v1/boards/all-time?limit=100", 10_000, 10)
print("bench/server: around-me", file=sys.stderr)
http_row("around-me (5 each side), 1 M entries", "around", "/v1/boards/all-time/around-me?count=5", 5_000, 10,
         "around-me.lua", {"DROPSHAFT_BENCH_TOKENS": os.path.join(out, "tokens.txt")})
print("bench/server: run submissions", file=sys.stderr)
http_row("run submissions acknowledged (durably queued)", "submit", "/v1/runs", 2_000, None, "submit.lua",
         {"DROPSHAFT_BENCH_REPLAY": replay, "DROPSHAFT_BENCH_TOKEN": tokens[0]})
print("bench/server: sign-ins", file=sys.stderr)
# The best-known open-source game server's published single-core figure: 900 sign-ins a second.
rate, p99, failed = wrk("signin", "/v1/sessions/device", "signin.lua",
                        {"DROPSHAFT_BENCH_DEVICES": os.path.join(out, "devices.txt")})
if rate is not None:
    row(f"device sign-ins of known devices (p99 {p99:.2f} ms)", rate, "req/s", 900, "req/s (published, 1 core)",
        ">= 1x", "yes" if rate >= 900 and not failed else "NO")
server.terminate()
server.wait(timeout=30)

# ---------------------------------------------------------- verification
# CPU time of dropshaft-verify on recorded runs, as the server runs it (one
# process per replay), turned into ten-minute runs (36,000 frames) per CPU
# second.
print("bench/server: verification", file=sys.stderr)
frames = 0
cpu = 0.0
for seed in range(1, 4 if quick else 9):
    path = os.path.join(out, f"verify-{seed}.json")
    subprocess.run([game, "--headless", "--autoplay", "--seconds", "600", "--seed", str(seed), "--record", path,
                    "--data-dir", os.path.join(out, f"game-{seed}")], check=True, capture_output=True)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = subprocess.run(["taskset", "-c", str(server_core), verify_program, path], capture_output=True, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if result.returncode != 0:
        print(f"bench/server: a genuine run did not verify: {result.stdout}", file=sys.stderr)
        sys.exit(1)
    frames += int(re.search(r"frames=(\d+)", result.stdout).group(1))
    cpu += (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
per_cpu_second = frames / 36_000 / cpu
row(f"verification: ten-minute runs per CPU-second ({frames} frames in {cpu:.2f} s)", per_cpu_second, "runs/s", 3,
    "runs/s (the headless speed)", ">= 1x", "yes" if per_cpu_second >= 3 else "NO")

# ----------------------------------------------------------------- print
widths = [max(len(str(r[i])) for r in rows + [("row", "figure", "reference", "ratio", "goal", "met")])
          for i in range(6)]
header = ("row", "figure", "reference", "ratio", "goal", "met")
print("  ".join(h.ljust(w) for h, w in zip(header, widths)))
for r in rows:
    print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)))
print(f"(server on core {server_core}, load on cores {','.join(map(str, load_cores))}, {seconds} s a row; "
      f"SQLite in {data})")
sys.exit(0 if all(r[5] == "yes" for r in rows) else 1)
