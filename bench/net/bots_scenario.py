"""A real BKM.exe host under Wine with 19 bkm-bot clients in one battle at
Comm 40, measured for BKM_BOTS_SECONDS (default 60). Run by bots_scenario.sh,
which provides the build, the Wine prefix and the display.

Figures:
  host CPU        the host process's user and system time over the
                  measured time, as a share of one core (and the Wine
                  server's, which carries the host's socket calls)
  bytes/s/client  what each bot received while the battle ran, against the
                  game state's body 8 + 36n + 32s and its wire size (framing
                  and CK_DIV pieces) at one game state per tick
  latency         from a bot's control change to the first game state that
                  shows it (median, 99th percentile)
  late ticks      game states later than two Comm after the one before
  lost frames     divided messages that did not add up, and game states
                  that never came against the ticks of the measured time
  client CPU      with BKM_BOTS_CLIENT=1, the 20th player is a second BKM.exe
                  that joins by direct entry (18 bots then): its CPU share
                  of one core, drawing every Interval ms as the host does

The last line, FIGURES {json}, holds the figures for scripts/bench.sh.
"""

import json
import math
import os
import statistics
import subprocess
import time

from scenario_support import Keep  # noqa: E402  (and the harness on the path)
from bkm_e2e import ARTIFACTS, Game, dialog_exists, probe, wait_until, write_map  # noqa: E402

BOT = os.environ["BKM_BOT"]
SECONDS = float(os.environ.get("BKM_BOTS_SECONDS", "60"))
WITH_CLIENT = os.environ.get("BKM_BOTS_CLIENT", "0") == "1"
BOTS = 18 if WITH_CLIENT else 19
COMM = 40
NOA = 5
# The host's own draw interval (the game's default 33); BKM_BOTS_INTERVAL=500
# nearly takes the drawing out of the host's CPU time.
INTERVAL = int(os.environ.get("BKM_BOTS_INTERVAL", "33"))
ID_START_BATTLE, ID_END_BATTLE = 40005, 40004
IDYES = 6
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

OBSTACLE = 0
# A wide field with a few walls to drive round.
FIELD = [(OBSTACLE, 0, 4, 0, 255, 400 + 300 * (i % 4), 300 + 400 * (i // 4), 460 + 300 * (i % 4),
          420 + 400 * (i // 4)) for i in range(12)]



def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def game_pid(game):
    """The process that runs BKM.exe: the Wine loader becomes it."""
    with open(f"/proc/{game.process.pid}/comm") as f:
        name = f.read().strip()
    if name != "BKM.exe":
        raise SystemExit(f"the game's process is {name!r}, not BKM.exe")
    return game.process.pid


def start_client(keep):
    """A second BKM.exe that joins the host's room by direct entry."""
    client = Game.in_new_folder(keep, name="bots-client")
    write_map(client.path("field.mpd"), "field", 1600, 1600, FIELD)
    with open(client.path("Brakmor.ini"), "wb") as f:
        f.write(b"[SETTING]\r\nAppInit=1\r\nMap=field.mpd\r\nPlayerName=guest\r\nInterval=%d\r\n" % INTERVAL)
    client.start()
    client.wait_title(r"Brakmor - field - IDLE")
    client.move(240, 330)
    client.direct_entry("127.0.0.1", "guest")
    client.wait_title(r"Brakmor - field - Starting\.\.\.")
    return client


def start_time(pid):
    with open(f"/proc/{pid}/stat") as f:
        return int(f.read().rsplit(")", 1)[1].split()[19])


def wineserver_pid():
    """The Wine server of this prefix: it works in the server folder that
    Wine names after the prefix's device and inode. In a network namespace of
    its own the scenario has a server of its own, the newest of them."""
    prefix = os.stat(os.environ["WINEPREFIX"])
    folder = f"server-{prefix.st_dev:x}-{prefix.st_ino:x}"
    servers = []
    for name in ("wineserver64", "wineserver"):
        for pid in subprocess.run(["pgrep", "-x", name], capture_output=True, text=True).stdout.split():
            try:
                if os.path.basename(os.readlink(f"/proc/{pid}/cwd")) == folder:
                    servers.append((start_time(pid), int(pid)))
            except OSError:
                continue
    return max(servers)[1] if servers else None


def thread_seconds(pid):
    """Each thread's user and system time, by thread id, with its name."""
    threads = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                text = f.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text.rsplit(")", 1)[1].split()
        threads[tid] = (name, (int(fields[11]) + int(fields[12])) / CLOCK_TICKS)
    return threads


def thread_shares(before, after, measured):
    """The threads that ran, dearest first, as (name, tid, share of a core)."""
    shares = [(name, tid, (seconds - before.get(tid, (name, 0))[1]) / measured)
              for tid, (name, seconds) in after.items()]
    return sorted((s for s in shares if s[2] > 0), key=lambda s: -s[2])


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(math.ceil(share * len(ordered))) - 1)]


def wire_bytes(tanks, shells):
    body = 8 + 36 * tanks + 32 * shells
    pieces = max(1, math.ceil(body / 800))
    return body, body + 10 * pieces + 10 + 4 * (pieces - 1)


def main():
    keep = Keep()
    folder_game = Game.in_new_folder(keep, name="bots-host")
    try:
        run(folder_game, keep)
    finally:
        keep.close()


def run(game, keep):
    write_map(game.path("field.mpd"), "field", 1600, 1600, FIELD)
    with open(game.path("Brakmor.ini"), "wb") as f:
        f.write(b"[SETTING]\r\nAppInit=1\r\nMap=field.mpd\r\nPlayerName=host\r\nHP=99\r\nNOA=%d\r\nComm=%d\r\n"
                b"Interval=%d\r\n" % (NOA, COMM, INTERVAL))
    game.start()
    game.wait_title(r"Brakmor - field - IDLE")
    game.move(0, 0)
    game.create_room("field")
    client = start_client(keep) if WITH_CLIENT else None

    os.makedirs(ARTIFACTS, exist_ok=True)
    report = os.path.join(ARTIFACTS, "bots.jsonl")
    log = open(os.path.join(ARTIFACTS, "bots.log"), "w")
    bots = subprocess.Popen([BOT, "--host", "127.0.0.1", "--count", str(BOTS), "--report", report],
                            stdout=log, stderr=subprocess.STDOUT)
    try:
        wait_until(lambda: open(log.name).read().count("entered the room") == BOTS, timeout=30,
                   what=f"{BOTS} bots in the room")
        game.command(ID_START_BATTLE)
        # Twenty teams on a map without bases: no question; answer one if asked.
        deadline = time.monotonic() + 6
        while time.monotonic() < deadline and "Running" not in (game.title() or ""):
            for caption in ("確認", "続行確認"):
                if dialog_exists(caption):
                    probe("click", caption, IDYES)
            time.sleep(0.1)
        game.wait_title(r"Brakmor - field - Running")

        if client:
            client.wait_title(r"Brakmor - field - Running")
        host, server = game_pid(game), wineserver_pid()
        guest = game_pid(client) if client else None
        host_before = cpu_seconds(host)
        host_threads_before = thread_seconds(host)
        server_before = cpu_seconds(server) if server else 0
        guest_before = cpu_seconds(guest) if guest else 0
        # BKM_BOTS_PERF=FILE: a perf profile of the host over the measured time.
        profile = None
        if os.environ.get("BKM_BOTS_PERF"):
            profile = subprocess.Popen(["perf", "record", "-q", "-e", "cpu-clock", "-g", "-p", str(host), "-o",
                                        os.environ["BKM_BOTS_PERF"], "--", "sleep", str(SECONDS)],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started = time.monotonic()
        time.sleep(SECONDS)
        measured = time.monotonic() - started
        if profile:
            profile.wait(30)
        host_cpu = (cpu_seconds(host) - host_before) / measured
        host_threads = thread_shares(host_threads_before, thread_seconds(host), measured)
        server_cpu = ((cpu_seconds(server) - server_before) / measured) if server else float("nan")
        guest_cpu = ((cpu_seconds(guest) - guest_before) / measured) if guest else float("nan")
        still_running = game.title() == "Brakmor - field - Running"
        game.command(ID_END_BATTLE)
        game.wait_title(r"Brakmor - field - Game result")
        time.sleep(1)
        game.close()
        if client:
            client.close()
        bots.wait(20)
    finally:
        if bots.poll() is None:
            bots.terminate()
            bots.wait(10)
        log.close()

    figures = [json.loads(line) for line in open(report)]
    entered = [f for f in figures if f["entered"]]
    latencies = [ms for f in entered for ms in f["latencies_ms"]]
    late = sum(f["late_states"] for f in entered)
    errors = sum(f["protocol_errors"] for f in entered)
    rates = [f["bytes_running"] / f["seconds_running"] for f in entered if f["seconds_running"] > 0]
    tanks, shells = entered[0]["tanks"], entered[0]["shells"]
    body, wire = wire_bytes(tanks, shells)
    per_second = 1000 / COMM
    states = [f["game_states"] for f in entered]
    expected_states = [f["seconds_running"] * per_second + 1 for f in entered]
    missing = [max(0, round(e - s)) for e, s in zip(expected_states, states)]

    print(f"bots entered: {len(entered)} of {BOTS}; battle still running after {measured:.1f} s: {still_running}")
    print(f"host CPU: {host_cpu * 100:.1f} % of one core (BKM.exe, drawing every {INTERVAL} ms), "
          f"Wine server {server_cpu * 100:.1f} %")
    print("host threads: " + ", ".join(f"{name} ({tid}) {share * 100:.1f} %" for name, tid, share in host_threads))
    print(f"game state: n = {tanks} tanks, s = {shells} shells: body 8 + 36n + 32s = {body} bytes, "
          f"{wire} bytes on the wire a tick")
    print(f"bytes/s per client: median {statistics.median(rates):.0f}, min {min(rates):.0f}, max {max(rates):.0f}; "
          f"one game state a tick would be {body * per_second:.0f} (body) / {wire * per_second:.0f} (wire): "
          f"ratio {statistics.median(rates) / (wire * per_second):.3f} of the wire size")
    print(f"control change to game state: median {statistics.median(latencies):.1f} ms, "
          f"p99 {percentile(latencies, 0.99):.1f} ms over {len(latencies)} changes")
    print(f"late ticks (a game state more than one Comm late): {late}; longest gap "
          f"{max(f['longest_gap_ms'] for f in entered):.1f} ms")
    print(f"lost frames: {errors} divided messages that did not add up; game states received "
          f"{sum(states)} against {sum(round(e) for e in expected_states)} ticks (missing {sum(missing)})")
    if client:
        print(f"client CPU: {guest_cpu * 100:.1f} % of one core (the second BKM.exe, drawing every {INTERVAL} ms)")
    print("FIGURES " + json.dumps({
        "bots": len(entered), "still_running": still_running, "host_cpu": host_cpu * 100,
        "server_cpu": server_cpu * 100, "client_cpu": guest_cpu * 100 if client else None,
        "wire_ratio": statistics.median(rates) / (wire * per_second), "late_ticks": late,
        "longest_gap_ms": max(f["longest_gap_ms"] for f in entered), "protocol_errors": errors,
        "missing_states": sum(missing)}))


if __name__ == "__main__":
    main()
