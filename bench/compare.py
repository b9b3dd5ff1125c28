"""Runs the benchmarks with goals for one build, or for a build and the build
before a change, interleaved (after, before; then before, after; ...), and
prints every figure as min / median / max over the runs against its goal.

  compare.py --after REPO [--before REPO] [--runs N]

REPO is a source tree with its builds in REPO/build (bench, windows). Run by
scripts/bench.sh inside its Wine session; BKM_BOTS_SECONDS sets the measured
time of each room scenario (default 30 here). Before the runs, the frame
scenario's pictures of both builds are compared byte for byte.
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


class Figure:
    def __init__(self, key, text, goal, below=True):
        self.key, self.text, self.goal, self.below = key, text, goal, below

    def met(self, values):
        if self.goal is None or not values:
            return ""
        worst = max(values) if self.below else min(values)
        return "met" if (worst < self.goal if self.below else worst > self.goal) else "NOT met"


# (key, what, goal: every run below it; None: kept as it was, for the record)
FIGURES = [
    Figure("host_cpu", "19 bots, Comm 40, drawing every 33 ms: host BKM.exe, % of a core", 10),
    Figure("server_cpu", "  the Wine server, % of a core", 5),
    Figure("late_ticks", "  late ticks (game states over one Comm late)", 1),
    Figure("missing_states", "  game states missing against the ticks", 1),
    Figure("wire_ratio", "  bytes per client against one game state a tick", None),
    Figure("client_cpu", "20-player battle: a client BKM.exe, % of a core", 8),
    Figure("client_host_cpu", "  its host BKM.exe (18 bots and the client), % of a core", None),
    Figure("frame_median", "normal view frame with panel and mini map under Wine, median ms", 1.5),
    Figure("frame_worst", "  its worst frame, ms", 8),
    Figure("frame_mean", "  its mean, ms", None),
    Figure("rebuild_worst", "RebuildTankSprites from nothing, worst of 5, ms", 50),
    Figure("rebuild_mean", "  its mean, ms", None),
    Figure("teams_mean", "RebuildTankSprites when every team changes, mean ms", None),
    Figure("join_mean", "RebuildTankSprites when a 20th player joins, mean ms", None),
    Figure("tick_budget", "world tick at 10,000 objects, % of the 40 ms tick", 1),
    Figure("first_tick_budget", "  the first tick on a map (its scan made), %", None),
]


def run(command, env=None, cwd=None):
    result = subprocess.run(command, capture_output=True, text=True, env=env, cwd=cwd)
    if result.returncode != 0:
        sys.stdout.write(result.stdout[-3000:])
        sys.stdout.write(result.stderr[-3000:])
        raise SystemExit(f"bench: {' '.join(command)} failed ({result.returncode})")
    return result.stdout


def number(pattern, text):
    m = re.search(pattern, text)
    if not m:
        raise SystemExit(f"bench: no figure /{pattern}/ in:\n{text}")
    return float(m.group(1))


def world_tick(repo):
    out = run([os.path.join(repo, "build/bench/bench/world/world_tick_bench"), "--benchmark_format=json",
               "--benchmark_filter=Tick/10000"])
    figures = {}
    for b in json.loads(out)["benchmarks"]:
        key = "first_tick_budget" if b["name"].startswith("BM_FirstTick") else "tick_budget"
        figures[key] = b["budget_%"]
    return figures


def frame_scenario(repo, pictures=None):
    windows = os.path.join(repo, "build/windows")
    command = ["wine", os.path.join(windows, "bench/graphics/graphics_frame_scenario.exe"),
               os.path.join(windows, "package/Brakmor")]
    if pictures:
        command += ["300", "Z:" + pictures.replace("/", "\\")]
    out = run(command)
    return {
        "rebuild_mean": number(r"from nothing.*?: mean ([\d.]+) ms", out),
        "rebuild_worst": number(r"from nothing.*?worst ([\d.]+)\)", out),
        "teams_mean": number(r"every team changes.*?: mean ([\d.]+) ms", out),
        "join_mean": number(r"20th player joins: mean ([\d.]+) ms", out),
        "frame_mean": number(r"with the panel and the mini map's repaint.*?: mean ([\d.]+) ms", out),
        "frame_median": number(r"normal view frame: median ([\d.]+) ms", out),
        "frame_worst": number(r"normal view frame: median [\d.]+ ms, worst ([\d.]+) ms", out),
    }, out


def bots(after_repo, repo, with_client):
    env = dict(os.environ)
    env.update({
        "BKM_PACKAGE_DIR": os.path.join(repo, "build/windows/package/Brakmor"),
        "BKM_PROBE": os.path.join(after_repo, "build/windows/tests/e2e/bkmprobe.exe"),
        "BKM_BOT": os.path.join(after_repo, "build/bench/tools/bot/bkm-bot"),
        "BKM_E2E_ARTIFACTS": os.path.join(repo, "build/bench/bots-scenario"),
        "BKM_BOTS_SECONDS": os.environ.get("BKM_BOTS_SECONDS", "30"),
        "BKM_BOTS_CLIENT": "1" if with_client else "0",
    })
    out = run([os.path.join(after_repo, "tests/e2e/isolated.sh"), "python3",
               os.path.join(HERE, "net/bots_scenario.py")], env=env)
    figures = json.loads(out.rsplit("FIGURES ", 1)[1])
    if figures["bots"] != (18 if with_client else 19) or not figures["still_running"]:
        raise SystemExit(f"bench: the room scenario did not run whole:\n{out}")
    if with_client:
        return {"client_cpu": figures["client_cpu"], "client_host_cpu": figures["host_cpu"]}
    return {k: figures[k] for k in ("host_cpu", "server_cpu", "late_ticks", "missing_states", "wire_ratio")}


def compare_pictures(after, before):
    with tempfile.TemporaryDirectory(prefix="bkm-perf-pictures-") as folder:
        saved = {}
        for side, repo in (("after", after), ("before", before)):
            os.makedirs(os.path.join(folder, side))
            frame_scenario(repo, os.path.join(folder, side))
            saved[side] = sorted(os.listdir(os.path.join(folder, side)))
        if not saved["after"] or saved["after"] != saved["before"]:
            print(f"pictures: the builds saved different pictures: {saved}")
            return False
        differ = [n for n in saved["after"]
                  if open(os.path.join(folder, "after", n), "rb").read()
                  != open(os.path.join(folder, "before", n), "rb").read()]
        print(f"frame scenario's pictures ({', '.join(saved['after'])}): "
              + ("the same, byte for byte" if not differ else f"DIFFER: {', '.join(differ)}"))
        return not differ


def spread(values):
    if not values:
        return "-"
    fmt = (lambda v: f"{v:.0f}") if all(float(v).is_integer() for v in values) else (lambda v: f"{v:.3g}")
    return f"{fmt(min(values))} / {fmt(statistics.median(values))} / {fmt(max(values))}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--after", required=True)
    parser.add_argument("--before")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    sides = [("after", args.after)] + ([("before", args.before)] if args.before else [])
    same_pictures = compare_pictures(args.after, args.before) if args.before else None

    values = {side: {} for side, _ in sides}
    last_frame_output = ""
    for n in range(args.runs):
        order = sides if n % 2 == 0 else list(reversed(sides))
        for step in ("tick", "frame", "bots", "client"):
            for side, repo in order:
                print(f"run {n + 1} of {args.runs}: {step}, {side}", flush=True)
                if step == "tick":
                    got = world_tick(repo)
                elif step == "frame":
                    got, out = frame_scenario(repo)
                    if side == "after":
                        last_frame_output = out
                else:
                    got = bots(args.after, repo, step == "client")
                for key, value in got.items():
                    values[side].setdefault(key, []).append(value)

    print("\nThe frame scenario of the last run (this build):\n" + last_frame_output)
    print(f"Figures over {args.runs} interleaved runs, min / median / max; a goal is met when every run of "
          "this build meets it:")
    header = f"{'figure':<72} {'goal':>6}  " + "  ".join(f"{side:>24}" for side, _ in sides)
    print(header)
    for f in FIGURES:
        goal = "" if f.goal is None else f"< {f.goal:g}"
        cells = "  ".join(f"{spread(values[side].get(f.key, [])):>24}" for side, _ in sides)
        print(f"{f.text:<72} {goal:>6}  {cells}  {f.met(values['after'].get(f.key, []))}")
    if same_pictures is False:
        raise SystemExit("bench: the pictures differ from the build before")


if __name__ == "__main__":
    main()
