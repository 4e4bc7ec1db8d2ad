#!/usr/bin/env python3
"""bench/server/run's measurements; see there. Usage: measure.py BUILD OUT QUICK SCRIPTS ENGINES ROOT"""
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
import tempfile
import time

build, out, quick, scripts = sys.argv[1], sys.argv[2], sys.argv[3] == "1", sys.argv[4]
engines = sys.argv[5].split(",")
root = sys.argv[6]
server_program = os.path.join(build, "server", "dropshaft-server")
verify_program = os.path.join(build, "server", "dropshaft-verify")
game = os.path.join(build, "app", "dropshaft")
openload = os.path.join(build, "bench", "dropshaft-openload")
seconds = 3 if quick else 10
# Each row is measured this many times over; it shows the median and the
# spread, since the machine may be shared.
repeats = 3 if quick else 5
ACCOUNTS = 1_000_000
TOKENS = 2000

cores = sorted(os.sched_getaffinity(0))
if len(cores) < 3:
    print("bench/server: needs three cores at least (the server, the database, the load)", file=sys.stderr)
    sys.exit(1)
server_core = cores[1]
database_core = cores[2]
load_cores = [c for c in cores if c not in (server_core, database_core)][:4]
rows = []  # what, figure, reference, ratio, goal, met
loads = [os.getloadavg()[0]]


def row(what, figure, unit, reference, ref_unit, goal, met):
    ratio = figure / reference if reference else float("nan")
    rows.append((what, f"{figure:,.1f} {unit}", f"{reference:,.1f} {ref_unit}", f"{ratio:.2f}", goal, met))


def b64url(raw):
    return base64.urlsafe_b64encode(raw).decode().rstrip("=")


# --------------------------------------------------------- the database
# The same million accounts for every engine: most scores small, a long
# tail, as a run's score spreads.
rng = random.Random(24)
now_ms = int(time.time() * 1000)
salt = b"s" * 16
ACCOUNT_ROWS = [(f"a{i:07d}", f"device-{i:010d}", salt, b"h" * 32, f"Player {i}", now_ms) for i in range(ACCOUNTS)]
ENTRY_ROWS = [("all-time", f"a{i:07d}", int(rng.expovariate(1 / 120)), now_ms - rng.randrange(10**9), f"r{i:07d}")
              for i in range(ACCOUNTS)]
TOKEN_ROWS = []
devices = []  # (deviceId, secret) of the players who sign in
tokens = []
for k in range(TOKENS):
    i = rng.randrange(ACCOUNTS)
    token = b64url(secrets.token_bytes(32))
    tokens.append(token)
    TOKEN_ROWS.append((hashlib.sha256(token.encode()).digest(), f"a{i:07d}", now_ms + 86_400_000))
    secret = b64url(secrets.token_bytes(32))
    device = f"bench-device-{k:06d}"
    ACCOUNT_ROWS.append((f"b{k:06d}", device, salt, hashlib.sha256(salt + secret.encode()).digest(), f"Bench {k}",
                         now_ms))
    devices.append((device, secret))
COUNTS_SQL = """
DELETE FROM board_scores;
INSERT INTO board_scores SELECT board, score, count(*) FROM board_entries GROUP BY board, score;
DELETE FROM board_score_groups;
INSERT INTO board_score_groups SELECT board, score >> 6, sum(entries) FROM board_scores GROUP BY board, score >> 6;
"""
with open(os.path.join(out, "tokens.txt"), "w") as f:
    f.write("\n".join(tokens) + "\n")
with open(os.path.join(out, "devices.txt"), "w") as f:
    f.write("\n".join(f"{d} {s}" for d, s in devices) + "\n")


def make_schema(database_args):
    """The server makes its schema at its first start; it is stopped at once."""
    first = subprocess.Popen([server_program, *database_args, "--port", "0", "--workers", "0"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    first.stdout.readline()
    first.terminate()
    first.wait(timeout=60)


def fill_sqlite(data):
    make_schema(["--data", data])
    db = sqlite3.connect(os.path.join(data, "dropshaft.db"))
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("PRAGMA synchronous=OFF")
    with db:
        db.executemany("INSERT INTO accounts VALUES (?,?,?,?,?,?)", ACCOUNT_ROWS)
        db.executemany("INSERT INTO board_entries (board, account_id, score, at, run_id) VALUES (?,?,?,?,?)",
                       ENTRY_ROWS)
        db.executemany("INSERT INTO tokens VALUES (?,?,?)", TOKEN_ROWS)
    db.executescript(COUNTS_SQL)
    db.commit()
    db.execute("ANALYZE")
    db.close()


def copy_text(value):
    """A value in COPY's text format (bytes as bytea's hex form)."""
    if isinstance(value, bytes):
        return "\\\\x" + value.hex()
    return str(value)


def fill_postgres(address):
    make_schema(["--database", address])
    tables = [("accounts", "id, device_id, secret_salt, secret_hash, name, created_at", ACCOUNT_ROWS),
              # PostgreSQL's entries keep their account's name too.
              ("board_entries", "board, account_id, score, at, run_id, name",
               [(*r, f"Player {i}") for i, r in enumerate(ENTRY_ROWS)]),
              ("tokens", "hash, account_id, expires_at", TOKEN_ROWS)]
    for table, columns, table_rows in tables:
        path = os.path.join(out, f"{table}.tsv")
        with open(path, "w") as f:
            for r in table_rows:
                f.write("\t".join(copy_text(v) for v in r) + "\n")
        subprocess.run(["psql", address, "-q", "-v", "ON_ERROR_STOP=1", "-c",
                        f"\\copy {table} ({columns}) FROM '{path}'"], check=True)
        os.remove(path)
    subprocess.run(["psql", address, "-q", "-v", "ON_ERROR_STOP=1", "-c", COUNTS_SQL], check=True)
    # The visibility map too, so that the boards' index-only reads stay so.
    subprocess.run(["psql", address, "-q", "-v", "ON_ERROR_STOP=1", "-c", "VACUUM ANALYZE"], check=True)


# A replay to submit: a seeded run the game records.
replay = os.path.join(out, "replay.json")
subprocess.run([game, "--headless", "--autoplay", "--seconds", "60", "--seed", "7", "--record", replay,
                "--data-dir", os.path.join(out, "game")], check=True, capture_output=True)

# ------------------------------------------------------------ the server
def start_server(database_args, log_name):
    log = open(os.path.join(out, log_name), "w")
    server = subprocess.Popen(["taskset", "-c", str(server_core), server_program, *database_args, "--port", "0",
                               "--workers", "0", "--io-threads", "1", "--threads", "32", "--rate-per-address", "0",
                               "--rate-per-account", "0"], stdout=subprocess.PIPE, stderr=log, text=True)
    line = server.stdout.readline()
    match = re.search(r"http://127\.0\.0\.1:(\d+)", line)
    if not match:
        print(f"bench/server: the server did not start: {line}", file=sys.stderr)
        sys.exit(1)
    return server, f"http://127.0.0.1:{match.group(1)}"


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


# The database's processes (PostgreSQL's postmaster, whose children serve
# the connections), when the engine has any: their CPU time a request is
# shown beside the server's.
database_pid = None


def database_cpu_seconds():
    """CPU time of the postmaster and every child of it, live or ended."""
    if database_pid is None:
        return 0.0
    with open(f"/proc/{database_pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = sum(int(x) for x in fields[11:15])  # its own, and its ended children's
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == database_pid:
            ticks += int(fields[11]) + int(fields[12])
    return ticks / os.sysconf("SC_CLK_TCK")


def database_text(cpu_per_request):
    return f", database {cpu_per_request:.0f} us CPU/req" if database_pid is not None else ""


def wrk(base, server, name, path, script=None, env=None, connections=64):
    """One wrk run: requests a second, p99 in ms, whether anything failed,
    and the server's and the database's CPU time a request in microseconds."""
    command = ["taskset", "-c", ",".join(map(str, load_cores)), "wrk", f"-t{len(load_cores)}", f"-c{connections}",
               f"-d{seconds}s", "--latency"]
    if script:
        command += ["-s", os.path.join(scripts, script)]
    cpu_before = cpu_seconds(server.pid)
    database_before = database_cpu_seconds()
    result = subprocess.run(command + [base + path], capture_output=True, text=True, env={**os.environ, **(env or {})})
    cpu = cpu_seconds(server.pid) - cpu_before
    database = database_cpu_seconds() - database_before
    with open(os.path.join(out, f"wrk-{name}.txt"), "a") as f:
        f.write(result.stdout + result.stderr)
    rate = re.search(r"Requests/sec:\s+([\d.]+)", result.stdout)
    p99 = re.search(r"99%\s+([\d.]+)(us|ms|s)\b", result.stdout)
    count = re.search(r"(\d+) requests in", result.stdout)
    bad = re.search(r"Non-2xx or 3xx responses: (\d+)", result.stdout)
    errors = re.search(r"Socket errors: (.*)", result.stdout)
    if not rate or not p99 or not count:
        print(f"bench/server: wrk said nothing for {name}:\n{result.stdout}{result.stderr}", file=sys.stderr)
        return None
    scale = {"us": 0.001, "ms": 1.0, "s": 1000.0}[p99.group(2)]
    return (float(rate.group(1)), float(p99.group(1)) * scale, bool(bad) or bool(errors),
            cpu / max(1, int(count.group(1))) * 1e6, database / max(1, int(count.group(1))) * 1e6)


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def http_row(base, server, what, name, path, goal_rate, goal_p99, script=None, env=None, reference=None,
             ref_unit="req/s", goal_text=None):
    """A row from `repeats` runs: the median rate against the goal, with the
    spread of rates and of p99s, the load average and the server's CPU time
    a request (which a busy machine moves much less than the rate)."""
    load = os.getloadavg()[0]
    runs = []
    for _ in range(repeats):
        time.sleep(1)  # what the run before left queued is answered first
        measured = wrk(base, server, name, path, script, env)
        if measured is None:
            rows.append((what, "not measured", "", "", "", "NO"))
            return
        runs.append(measured)
    rate = median([r[0] for r in runs])
    p99 = median([r[1] for r in runs])
    cpu = median([r[3] for r in runs])
    failed = any(r[2] for r in runs)
    reference = reference or goal_rate
    met = rate >= reference and (goal_p99 is None or p99 <= goal_p99) and not failed
    goal = goal_text or (f">= {goal_rate:,} req/s" + (f", p99 <= {goal_p99} ms" if goal_p99 else ""))
    spread = (f"{repeats} runs {min(r[0] for r in runs):,.0f}-{max(r[0] for r in runs):,.0f} req/s, "
              f"p99 {p99:.1f} ms ({min(r[1] for r in runs):.1f}-{max(r[1] for r in runs):.1f}), "
              f"server {cpu:.0f} us CPU/req{database_text(median([r[4] for r in runs]))}, "
              f"load {load:.0f}{', ERRORS' if failed else ''}")
    row(f"{what} [{spread}]", rate, "req/s", reference, ref_unit, goal, "yes" if met else "NO")


def open_row(base, server, what, name, path, rate, goal_p99, tokens=None):
    """A row from `repeats` open-loop runs: `rate` requests a second offered
    over 64 connections whatever the server answers, each latency counted
    from the moment its request was due (dropshaft-openload). Met when the
    median p99 is within the goal, nothing failed and the server answered
    what was offered."""
    load = os.getloadavg()[0]
    runs = []
    for _ in range(repeats):
        time.sleep(1)
        command = ["taskset", "-c", ",".join(map(str, load_cores)), openload, "--url", base + path, "--rate",
                   str(rate), "--seconds", str(seconds), "--connections", "64", "--threads", "2"]
        if tokens:
            command += ["--tokens", tokens]
        cpu_before = cpu_seconds(server.pid)
        database_before = database_cpu_seconds()
        result = subprocess.run(command, capture_output=True, text=True)
        cpu = cpu_seconds(server.pid) - cpu_before
        database = database_cpu_seconds() - database_before
        with open(os.path.join(out, f"open-{name}.txt"), "a") as f:
            f.write(result.stdout + result.stderr)
        fields = dict(re.findall(r"(\w+)=([\d.naif]+)", result.stdout))
        if result.returncode != 0 or "p99" not in fields:
            print(f"bench/server: dropshaft-openload said nothing for {name}:\n{result.stdout}{result.stderr}",
                  file=sys.stderr)
            rows.append((what, "not measured", "", "", "", "NO"))
            return
        runs.append((float(fields["p99"]), float(fields["rate"]), int(fields["errors"]),
                     cpu / max(1, int(fields["answered"])) * 1e6, float(fields["p50"]),
                     database / max(1, int(fields["answered"])) * 1e6))
    p99 = median([r[0] for r in runs])
    answered = median([r[1] for r in runs])
    failed = any(r[2] for r in runs)
    met = p99 <= goal_p99 and answered >= 0.99 * rate and not failed
    spread = (f"{repeats} runs p99 {min(r[0] for r in runs):.1f}-{max(r[0] for r in runs):.1f} ms, "
              f"p50 {median([r[4] for r in runs]):.2f} ms, answered {answered:,.0f} req/s, "
              f"server {median([r[3] for r in runs]):.0f} us CPU/req{database_text(median([r[5] for r in runs]))}, "
              f"load {load:.0f}{', ERRORS' if failed else ''}")
    row(f"{what} [{spread}]", p99, "ms p99", goal_p99, "ms p99", f"p99 <= {goal_p99} ms at {rate:,} req/s offered",
        "yes" if met else "NO")


def http_rows(engine, base, server):
    tag = f"[{engine}]"
    print(f"bench/server: {engine}: top 100 of the all-time board", file=sys.stderr)
    http_row(base, server, f"{tag} top-100 of the all-time board, 1 M entries (closed loop)", f"{engine}-top",
             "/v1/boards/all-time?limit=100", 10_000, 10)
    print(f"bench/server: {engine}: top 100, open loop", file=sys.stderr)
    open_row(base, server, f"{tag} top-100 offered at 10,000 req/s (open loop, 64 connections)", f"{engine}-top",
             "/v1/boards/all-time?limit=100", 10_000, 10)
    print(f"bench/server: {engine}: around-me", file=sys.stderr)
    http_row(base, server, f"{tag} around-me (5 each side), 1 M entries (closed loop)", f"{engine}-around",
             "/v1/boards/all-time/around-me?count=5", 5_000, 10, "around-me.lua",
             {"DROPSHAFT_BENCH_TOKENS": os.path.join(out, "tokens.txt")})
    print(f"bench/server: {engine}: around-me, open loop", file=sys.stderr)
    open_row(base, server, f"{tag} around-me offered at 5,000 req/s (open loop, 64 connections)", f"{engine}-around",
             "/v1/boards/all-time/around-me?count=5", 5_000, 10, os.path.join(out, "tokens.txt"))
    print(f"bench/server: {engine}: run submissions", file=sys.stderr)
    http_row(base, server, f"{tag} run submissions acknowledged (durably queued)", f"{engine}-submit", "/v1/runs",
             2_000, None, "submit.lua", {"DROPSHAFT_BENCH_REPLAY": replay, "DROPSHAFT_BENCH_TOKEN": tokens[0]})
    print(f"bench/server: {engine}: sign-ins", file=sys.stderr)
    # The best-known open-source game server's published single-core figure: 900 sign-ins a second.
    http_row(base, server, f"{tag} device sign-ins of known devices", f"{engine}-signin", "/v1/sessions/device",
             900, None, "signin.lua", {"DROPSHAFT_BENCH_DEVICES": os.path.join(out, "devices.txt")},
             reference=900, ref_unit="req/s (published, 1 core)", goal_text=">= 1x")


def rows_on_a_server(engine, database_args, log):
    """Every HTTP row of one engine, on a server of its own, stopped after them."""
    server, base = start_server(database_args, log)
    try:
        http_rows(engine, base, server)
    finally:
        server.terminate()
        server.wait(timeout=30)


for engine in engines:
    if engine == "sqlite":
        data = os.path.join(out, "data")
        print("bench/server: sqlite: making the database (a million accounts)", file=sys.stderr)
        fill_sqlite(data)
        rows_on_a_server(engine, ["--data", data], "server-sqlite.log")
    elif engine == "postgresql":
        # A private cluster with fsync on, its processes on a core of their
        # own beside the server's.
        cluster = tempfile.mkdtemp(prefix="dropshaft-bench-pg.")
        postgres = os.path.join(root, "scripts", "postgres")
        print(f"bench/server: postgresql: starting a cluster on core {database_core}", file=sys.stderr)
        address = subprocess.run(["taskset", "-c", str(database_core), postgres, "start", cluster], check=True,
                                 capture_output=True, text=True, env={**os.environ, "DROPSHAFT_PG_FSYNC": "on"}
                                 ).stdout.strip()
        try:
            print("bench/server: postgresql: making the database (a million accounts)", file=sys.stderr)
            fill_postgres(address)
            with open(os.path.join(cluster, "data", "postmaster.pid")) as f:
                database_pid = int(f.readline())
            rows_on_a_server(engine, ["--database", address], "server-postgresql.log")
        finally:
            database_pid = None
            subprocess.run([postgres, "stop", cluster], check=False)
            subprocess.run(["rm", "-rf", cluster], check=False)
    else:
        print(f"bench/server: no engine {engine} (sqlite, postgresql)", file=sys.stderr)
        sys.exit(1)
loads.append(os.getloadavg()[0])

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
print(f"(server on core {server_core}, PostgreSQL on core {database_core}, wrk on cores "
      f"{','.join(map(str, load_cores))} with 64 connections (wrk and dropshaft-openload); {repeats} runs of {seconds} s a row, the median shown; "
      f"load average {loads[0]:.1f} at the start, {loads[-1]:.1f} at the end, on {os.cpu_count()} cores)")
sys.exit(0 if all(r[5] == "yes" for r in rows) else 1)
