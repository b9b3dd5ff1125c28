"""Machines on a network of their own, with faults between them, for the
scenarios of a room on the internet.

The scenario's own network namespace (isolated.sh) is the network: a bridge
there carries the host's address, and each peer gets a network namespace of
its own with one veth link on that bridge. A link can be delayed (a vde
switch and wirefilter between two taps, since this kernel has no netem),
lose packets or be cut (nftables in the peer's namespace); the host can be
cut off from everybody (nftables in the network's namespace).

Peers: `BotPeer`, one bkm-bot process with its trace (the game states it
applied, the player lists, what it said, on the steady clock, which is
Python's monotonic clock), and `WineClient`, a BKM.exe client with a Wine
server of its own (Wine makes the program's sockets in its server, so the
server must live in the peer's namespace: a private mount namespace hides
the scenario's server, as isolated.sh hides the test run's).

Every process is started and stopped by its pid; the namespaces, links,
tables and folders go when the test's clean-ups run, also after a failure.
"""

import json
import os
import signal
import statistics
import subprocess
import tempfile
import time

from bkm_e2e import ARTIFACTS, MAIN_CLASS, PROBE, Game, wait_until

BOT = os.environ.get("BKM_BOT", "")
PREFIX = "bkmnsc"  # namespaces, nft tables and folders of these scenarios
BRIDGE = "nsc0"
SUBNET = "10.213.7"
HOST_ADDRESS = f"{SUBNET}.1"
TABLE = "bkm_net_scenario"
ENTRY_DIALOG_TITLE, ENTRY_NAME, ENTRY_PASSWORD, ENTRY_HOST = "直接入室", 1006, 1012, 1008
LOST_TITLE, LOST_TEXT = "切断", "サーバーとの接続が切断されました。"
MESSAGE_TEXT, IDOK = 65535, 1


def sh(*argv, ns=None, stdin=None):
    """Runs a command (in the peer namespace `ns`), failing with its words."""
    command = (["ip", "netns", "exec", ns] if ns else []) + [str(a) for a in argv]
    result = subprocess.run(command, input=stdin, capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(command)}: {result.stderr.strip()}")
    return result.stdout


def now_ms():
    return time.monotonic() * 1000.0


def stop_process(process, timeout=10):
    """Ends one process we started, by its pid: SIGTERM, then SIGKILL."""
    if process.poll() is not None:
        return
    try:
        os.kill(process.pid, signal.SIGCONT)  # a stopped process does not hear SIGTERM
        process.terminate()
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def nft_table(rule, hooks=("input", "output")):
    """An inet table of ours whose chains (input, output) pass loopback and
    apply `rule` to everything else."""
    chains = "".join(f"chain {hook} {{\ntype filter hook {hook} priority 0; policy accept;\n"
                     f"{'iifname' if hook == 'input' else 'oifname'} \"lo\" accept\n{rule}\n}}\n"
                     for hook in hooks)
    return f"table inet {TABLE} {{\n{chains}}}\n"


class Link:
    """One peer's namespace and its link to the network."""

    def __init__(self, network, index, name):
        self.network, self.index, self.name = network, index, name
        self.ns = f"{PREFIX}-{name}"
        self.address = f"{SUBNET}.{10 + index}"
        self.delay = None  # one way, (ms, jitter ms)
        self.fault = "clean"

    def _rules(self, rule, fault, hooks=("input", "output")):
        self.heal()
        sh("nft", "-f", "-", ns=self.ns, stdin=nft_table(rule, hooks))
        self.fault = fault

    def lose(self, percent):
        """Drops `percent` % of the packets that come to the peer: the
        host's stream, as a lossy line drops them on its way to the peer.
        (The same loss on the peer's acknowledgements as well stalls TCP's
        retransmission for longer than a client waits for its host.)"""
        self._rules(f"numgen random mod 100 < {percent} drop", f"{percent} % loss", hooks=("input",))

    def cut(self):
        self._rules("drop", "cut")

    def heal(self):
        subprocess.run(["ip", "netns", "exec", self.ns, "nft", "delete", "table", "inet", TABLE],
                       capture_output=True, timeout=30)
        self.fault = f"{self.delay[0]}+{self.delay[1]} ms each way" if self.delay else "clean"

    def spawn(self, argv, log):
        return self.network.spawn(["ip", "netns", "exec", self.ns, *argv], log)


class Network:
    """The bridge with the host's address in this namespace and the peers'
    links on it."""

    def __init__(self, test):
        if os.geteuid() != 0 or os.environ.get("BKM_E2E_ISOLATED") != "1":
            test.fail("needs root in a mount and network namespace of its own (isolated.sh)")
        self.links, self.processes, self.folders, self.logs, self.closing = [], [], [], [], []
        test.addCleanup(self.remove)
        # Namespace names of our own, seen by nobody outside this mount namespace.
        os.makedirs("/run/netns", exist_ok=True)
        sh("mount", "-t", "tmpfs", "-o", "mode=0755", "tmpfs", "/run/netns")
        self.mounted = True
        sh("ip", "link", "add", BRIDGE, "type", "bridge")
        sh("ip", "addr", "add", f"{HOST_ADDRESS}/24", "dev", BRIDGE)
        sh("ip", "link", "set", BRIDGE, "up")
        self.host_fault = "clean"

    def spawn(self, argv, log, stdin=subprocess.DEVNULL):
        process = subprocess.Popen([str(a) for a in argv], stdin=stdin, stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process

    def folder(self, what):
        path = tempfile.mkdtemp(prefix=f"{PREFIX}-{what}-")
        self.folders.append(path)
        return path

    def add(self, name, delay=None):
        """A peer's namespace with its link; `delay` (ms, jitter) each way
        puts a vde switch and a wirefilter between its link and the bridge."""
        link = Link(self, len(self.links) + 1, name)
        self.links.append(link)
        veth, bridge_end = f"nsc{link.index}a", f"nsc{link.index}b"
        sh("ip", "netns", "add", link.ns)
        sh("ip", "link", "add", veth, "type", "veth", "peer", "name", bridge_end)
        sh("ip", "link", "set", veth, "netns", link.ns)
        sh("ip", "link", "set", "lo", "up", ns=link.ns)
        sh("ip", "addr", "add", f"{link.address}/24", "dev", veth, ns=link.ns)
        sh("ip", "link", "set", veth, "up", ns=link.ns)
        if delay is None:
            sh("ip", "link", "set", bridge_end, "master", BRIDGE, "up")
        else:
            self._delay(link, bridge_end, delay)
        link.heal()
        wait_until(lambda: self.answers(link), timeout=30, what=f"{name} to reach the host")
        return link

    @staticmethod
    def answers(link):
        """The host's address answers a connection from the peer (refused is an answer)."""
        knock = ("import socket,sys\ntry: socket.create_connection((sys.argv[1], 9), 2)\n"
                 "except ConnectionRefusedError: pass\nexcept OSError: sys.exit(1)")
        return subprocess.run(["ip", "netns", "exec", link.ns, "python3", "-c", knock, HOST_ADDRESS],
                              capture_output=True, timeout=30).returncode == 0

    def _delay(self, link, bridge_end, delay):
        """The recipe for delay without netem: the peer's link on a bridge of
        its own with tap A, a vde hub on A, wirefilter from the hub to tap B,
        and B on the network's bridge."""
        inner, tap_a, tap_b = f"nsc{link.index}d", f"nsc{link.index}t", f"nsc{link.index}u"
        sh("ip", "link", "add", inner, "type", "bridge")
        sh("ip", "link", "set", inner, "up")
        for tap, bridge in ((tap_a, inner), (tap_b, BRIDGE)):
            sh("ip", "tuntap", "add", "dev", tap, "mode", "tap")
            sh("ip", "link", "set", tap, "master", bridge, "up")
        sh("ip", "link", "set", bridge_end, "master", inner, "up")
        socket_dir = os.path.join(self.folder("vde"), "switch")
        log = open(os.path.join(ARTIFACTS, f"net-{link.name}-vde.log"), "wb")
        self.logs.append(log)
        # Both read commands from standard input and end when it closes: a
        # pipe of ours keeps it open.
        self.spawn(["vde_switch", "--hub", "--tap", tap_a, "--sock", socket_dir], log, stdin=subprocess.PIPE)
        wait_until(lambda: os.path.exists(os.path.join(socket_dir, "ctl")), what="the vde switch")
        self.spawn(["wirefilter", "-v", f"{socket_dir}:tap://{tap_b}", "-d", f"{delay[0]}+{delay[1]}"], log,
                   stdin=subprocess.PIPE)
        link.delay = delay

    def cut_host(self):
        sh("nft", "-f", "-", stdin=nft_table("drop"))
        self.host_fault = "cut"

    def heal_host(self):
        subprocess.run(["nft", "delete", "table", "inet", TABLE], capture_output=True, timeout=30)
        self.host_fault = "clean"

    def remove(self):
        for close in self.closing:
            close()
        for process in reversed(self.processes):
            stop_process(process)
            for pipe in (process.stdin,):
                if pipe:
                    pipe.close()
        self.heal_host()
        for link in self.links:
            link.heal()
            subprocess.run(["ip", "netns", "del", link.ns], capture_output=True, timeout=30)
            for suffix in "bdtu":
                subprocess.run(["ip", "link", "del", f"nsc{link.index}{suffix}"], capture_output=True, timeout=30)
        subprocess.run(["ip", "link", "del", BRIDGE], capture_output=True, timeout=30)
        if getattr(self, "mounted", False):
            subprocess.run(["umount", "-l", "/run/netns"], capture_output=True, timeout=30)
        for folder in self.folders:
            subprocess.run(["rm", "-rf", folder], timeout=30)
        for log in self.logs:
            log.close()


class BotPeer:
    """One bkm-bot (one bot) in a peer's namespace, with its trace and report."""

    def __init__(self, link, label=None):
        self.link = link
        self.name = link.name
        stem = os.path.join(ARTIFACTS, f"net-{label or self.name}")
        self.trace_path, self.report_path = f"{stem}-trace.txt", f"{stem}-report.jsonl"
        for path in (self.trace_path, self.report_path):
            if os.path.exists(path):
                os.remove(path)
        self.log = open(f"{stem}.log", "wb")
        self.process = link.spawn([BOT, "--host", HOST_ADDRESS, "--count", "1", "--name", self.name,
                                   "--trace", self.trace_path, "--report", self.report_path], self.log)
        link.network.closing.append(self.end)

    def events(self):
        """(ms, event, rest) of each line of the trace so far."""
        if not os.path.exists(self.trace_path):
            return []
        out = []
        with open(self.trace_path) as f:
            for line in f:
                parts = line.rstrip("\n").split(" ", 3)
                if len(parts) >= 3 and line.endswith("\n"):
                    out.append((float(parts[0]), parts[2], parts[3] if len(parts) > 3 else ""))
        return out

    def states(self):
        """(ms, digest, tanks) of each game state applied."""
        return [(ms, rest.split()[0], int(rest.split()[1])) for ms, event, rest in self.events() if event == "state"]

    def frames(self):
        """(ms, kind, body digest) of each frame received but divided pieces."""
        return [(ms, int(rest.split()[0]), rest.split()[1]) for ms, event, rest in self.events() if event == "frame"]

    def said(self):
        return [(ms, rest) for ms, event, rest in self.events() if event == "say"]

    def player_id(self):
        for _, text in self.said():
            if text.startswith("entered the room as player "):
                return int(text.rsplit(" ", 1)[1])
        return None

    def left_at(self, since=0.0):
        """When the bot said it left the room (after `since`), or None."""
        return next((ms for ms, text in self.said() if ms >= since and text.startswith("left")), None)

    def player_lists(self):
        """(ms, [(id, connected)]) of each player list the bot heard of."""
        return [(ms, [] if rest == "-" else [tuple(int(v) for v in p.split(":")) for p in rest.split(",")])
                for ms, event, rest in self.events() if event == "players"]

    def stop_reading(self):
        os.kill(self.process.pid, signal.SIGSTOP)

    def read_again(self):
        os.kill(self.process.pid, signal.SIGCONT)

    def end(self):
        """Stops the bot as Ctrl+C does; its report is written then."""
        stop_process(self.process)
        if not self.log.closed:
            self.log.close()

    def report(self):
        if not os.path.exists(self.report_path):
            return {}
        with open(self.report_path) as f:
            lines = [json.loads(line) for line in f if line.strip()]
        return lines[0] if lines else {}


class WineClient(Game):
    """BKM.exe in a peer's namespace with a Wine server of its own, reached
    through a holder process whose mount and network namespaces every Wine
    process of this client enters (the probe too)."""

    def __init__(self, folder, name, link):
        super().__init__(folder, name)
        self.link = link
        hidden = [f"/tmp/.wine-{os.getuid()}"]
        server_name = os.path.join(os.environ.get("WINEPREFIX", ""), "wineserver")
        if os.path.isfile(server_name):
            with open(server_name) as f:
                hidden.append("/tmp/" + f.read().strip())
        mounts = "".join(f'[ -d "{d}" ] && mount -t tmpfs -o mode=0700 tmpfs "{d}"; ' for d in hidden)
        self.holder = link.network.spawn(
            ["ip", "netns", "exec", link.ns, "unshare", "-m", "sh", "-c", mounts + "exec sleep infinity"],
            subprocess.DEVNULL)
        wait_until(lambda: os.readlink(f"/proc/{self.holder.pid}/exe").endswith("sleep"), what="the holder")
        self.inside("wineserver", "-p60").wait(30)
        wait_until(self.own_server, timeout=10, what="a Wine server in the client's namespace")
        self.inside("wine", PROBE, "list", MAIN_CLASS).wait(60)  # the desktop, started away from any pipe
        self.inside("wine", "reg", "add", r"HKCU\Software\Wine\WineDbg", "/v", "ShowCrashDialog", "/t",
                    "REG_DWORD", "/d", "0", "/f").wait(60)

    @staticmethod
    def in_link(test, link, name="net-client"):
        folder = tempfile.mkdtemp(prefix=f"{PREFIX}-{name}-")
        test.addCleanup(subprocess.run, ["rm", "-rf", folder])
        import shutil
        shutil.copytree(os.environ["BKM_PACKAGE_DIR"], folder, dirs_exist_ok=True)
        client = WineClient(folder, name, link)
        test.addCleanup(client.stop_server)
        test.addCleanup(client.kill)
        return client

    def own_server(self):
        """A Wine server runs in the client's network namespace: its sockets are the client's."""
        net = os.readlink(f"/proc/{self.holder.pid}/ns/net")
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/comm") as f:
                    if f.read().strip().startswith("wineserver") and os.readlink(f"/proc/{pid}/ns/net") == net:
                        return True
            except OSError:
                continue
        return False

    def inside(self, *argv, stdout=subprocess.DEVNULL, cwd=None):
        enter = ["nsenter", "-t", str(self.holder.pid), "-m", "-n"] + ([f"--wd={cwd}"] if cwd else [])
        return subprocess.Popen(enter + [str(a) for a in argv], stdin=subprocess.DEVNULL, stdout=stdout,
                                stderr=stdout if stdout != subprocess.PIPE else subprocess.DEVNULL)

    def probe(self, *args):
        p = self.inside("wine", PROBE, *args, stdout=subprocess.PIPE)
        out, _ = p.communicate(timeout=30)
        return p.returncode, out.decode("utf-8", "replace").rstrip("\r\n")

    def main_windows(self):
        code, out = self.probe("list", MAIN_CLASS)
        return set(out.split()) if code == 0 else set()

    def start(self, *args):
        self.others = self.main_windows()
        self.log = open(os.path.join(ARTIFACTS, f"{self.name}-wine.log"), "ab")
        self.process = self.inside("wine", self.EXE, *args, stdout=self.log, cwd=self.folder)
        return self

    def title(self):
        code, out = self.probe("title", self.window())
        return out if code == 0 else None

    def must(self, *args):
        code, out = self.probe(*args)
        if code != 0:
            raise AssertionError(f"bkmprobe {' '.join(map(str, args))} failed in {self.name}")
        return out

    def direct_entry(self, host, name, password=""):
        self.must("command", self.window(), 40016)
        wait_until(lambda: self.probe("exists", ENTRY_DIALOG_TITLE)[0] == 0, what="the direct entry dialog")
        self.must("settext", ENTRY_DIALOG_TITLE, ENTRY_NAME, name)
        self.must("settext", ENTRY_DIALOG_TITLE, ENTRY_PASSWORD, password)
        self.must("settext", ENTRY_DIALOG_TITLE, ENTRY_HOST, host)
        self.must("click", ENTRY_DIALOG_TITLE, IDOK)

    def lost_box(self):
        """The lost-connection box's text while it is up, else None."""
        if self.probe("exists", LOST_TITLE)[0] != 0:
            return None
        code, out = self.probe("text", LOST_TITLE, MESSAGE_TEXT)
        return out if code == 0 else ""

    def stop_server(self):
        if self.holder.poll() is None:
            self.inside("wineserver", "-k").wait(30)
        stop_process(self.holder)


# The figures of a run, from the traces.

def state_ages(reference, states):
    """For each state of `states`, how long after the reference client the
    same state came (ms): the state's age at that client, the reference
    being a client next to the host. None where the reference never saw it."""
    seen = {}
    for ms, digest, _ in reference:
        seen.setdefault(digest, []).append(ms)
    ages = []
    for ms, digest, _ in states:
        earlier = [t for t in seen.get(digest, []) if t <= ms + 5]
        ages.append((ms, ms - earlier[-1] if earlier else None))
    return ages


def longest_gap(states, start, end):
    """The longest time between two game states within [start, end] (ms),
    the edges of the window counted as well."""
    times = [start] + [ms for ms, _, _ in states if start <= ms <= end] + [end]
    return max(b - a for a, b in zip(times, times[1:]))


def missing_states(reference, states, start, end):
    """States the reference saw within [start, end] that never came to `states`."""
    have = {digest for _, digest, _ in states}
    return sum(1 for ms, digest, _ in reference if start <= ms <= end and digest not in have)


# The kinds that every client in the room gets alike, in the same order:
# objects, count down, battle end, damage records, resets and sound events.
# (Game states may be left out for a client that cannot take them in time;
# player lists, keep-alives and settings depend on when a client came.)
EVENT_KINDS = (6, 7, 8, 9, 11, 13)


def lost_events(reference, frames):
    """Events the reference client got that this one never did although a
    later one came ({kind: count}), and how many it had not got yet at its
    end (a link that stalls is behind, not lossy)."""
    ref = [(kind, digest) for _, kind, digest in reference if kind in EVENT_KINDS]
    got = [(kind, digest) for _, kind, digest in frames if kind in EVENT_KINDS]
    lost, at = {}, 0
    for item in got:
        j = at
        while j < len(ref) and ref[j] != item:
            j += 1
        if j == len(ref):
            lost["not at the near client"] = lost.get("not at the near client", 0) + 1
            continue
        for kind, _ in ref[at:j]:
            lost[kind] = lost.get(kind, 0) + 1
        at = j + 1
    return lost, len(ref) - at


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else float("nan")


def frames_text(by_kind):
    """Frames by kind as `kind:n` for the table."""
    return " ".join(f"{k}:{v}" for k, v in sorted(by_kind.items(), key=lambda kv: int(kv[0]))) or "-"


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def table(rows, columns):
    """A plain text table of dicts."""
    widths = [max(len(c), *(len(str(r.get(c, ""))) for r in rows)) for c in columns]
    lines = ["  ".join(c.ljust(w) for c, w in zip(columns, widths))]
    lines.append("  ".join("-" * w for w in widths))
    for r in rows:
        lines.append("  ".join(str(r.get(c, "")).ljust(w) for c, w in zip(columns, widths)))
    return "\n".join(lines)


# The scenario: a room on the internet, one battle with every fault, the next
# battle, a rejoin and the host lost.

COMM = 40
ID_START_BATTLE, ID_END_BATTLE = 40005, 40004
IDYES = 6
OBSTACLE = 0
FIELD = [(OBSTACLE, 0, 4, 0, 255, 400 + 300 * (i % 4), 300 + 400 * (i // 4), 460 + 300 * (i % 4),
          420 + 400 * (i // 4)) for i in range(12)]
# One client 300 +- 50 ms away: half of it each way.
FAR_DELAY = (150, 25)
LOSS_PERCENT = 20
# The bound of what the host queues for one client, and what may come on top
# of it in the host's memory while one client stops reading.
QUEUE_BOUND_KIB = 1024
HOST_MEMORY_SLACK_KIB = 3072


class Durations:
    """How long each fault lasts (s): the short form for the test command, the
    long cuts for the bench script. `timed`: whether the points that hang on
    the machine's speed (the host's ticks on time, the far client's state age)
    must hold, or are only measured and shown: a test command on a small or
    busy machine waits on states, never on how fast they come."""

    def __init__(self, clean, stop, cut, host_silent, host_fault, timed):
        self.clean, self.stop, self.cut, self.host_silent, self.host_fault, self.timed = \
            clean, stop, cut, host_silent, host_fault, timed


SHORT = Durations(clean=10, stop=35, cut=35, host_silent=20, host_fault="stopped", timed=False)
LONG = Durations(clean=30, stop=150, cut=60, host_silent=30, host_fault="cut", timed=True)


class RoomOnTheNet:
    """Runs the scenario and keeps what each peer saw; `checks` are the
    issue's points as (what must hold, whether it held, the figure)."""

    def __init__(self, test, durations):
        self.test, self.d = test, durations
        self.checks, self.marks = [], {}
        self.rss_before = self.rss_max = 0
        self.dropped_at = self.box_at = self.box_text = None
        self.retired, self.battle2_list, self.ghosts, self.rejoined_new, self.host_lost_left = {}, [], [], [], {}
        self.rejoin_ghost = False
        self.battle2_connected = []
        os.makedirs(ARTIFACTS, exist_ok=True)

    def check(self, what, held, figure, timed=False):
        """A point of the issue; a timed one is only measured (held None)
        unless the durations say it must hold."""
        self.checks.append((what, None if timed and not self.d.timed else bool(held), figure))

    def mark(self, name):
        self.marks[name] = now_ms()

    # The set-up.

    def open_room(self):
        from bkm_e2e import write_map
        self.net = Network(self.test)
        self.links = {name: self.net.add(name, delay=FAR_DELAY if name == "far" else None)
                      for name in ("near", "far", "lossy", "cut", "stop", "wine")}
        self.links["lossy"].lose(LOSS_PERCENT)
        # The first program of a Wine server to need the desktop starts it,
        # and the desktop keeps that program's output: a probe whose output
        # goes nowhere starts it, not one whose answer is awaited.
        subprocess.run(["wine", PROBE, "list", MAIN_CLASS], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        host = self.host = Game.in_new_folder(self.test, name="net-host")
        write_map(host.path("field.mpd"), "field", 1600, 1600, FIELD)
        with open(host.path("Brakmor.ini"), "wb") as f:
            f.write(b"[SETTING]\r\nAppInit=1\r\nMap=field.mpd\r\nPlayerName=host\r\nHP=99\r\nNOA=5\r\n"
                    b"Comm=%d\r\n" % COMM)
        host.start()
        host.wait_title(r"Brakmor - field - IDLE", timeout=60)
        host.create_room("field")
        self.host_pid = host.process.pid
        self.client = WineClient.in_link(self.test, self.links["wine"])
        self.client.start()
        self.client.wait_title(r"Brakmor - .* - IDLE", timeout=60)
        self.client.direct_entry(HOST_ADDRESS, "wine")
        self.client.wait_title(r"Brakmor - field - Starting\.\.\.", timeout=30)
        self.bots = {name: BotPeer(self.links[name]) for name in ("near", "far", "lossy", "cut", "stop")}
        wait_until(lambda: all(b.player_id() is not None for b in self.bots.values()), timeout=60,
                   what="every bot in the room")
        self.ids = {name: b.player_id() for name, b in self.bots.items()}
        wait_until(lambda: len(self.near_list()) == len(self.bots) + 2, timeout=30,
                   what="the host, the Wine client and every bot in the near bot's list")

    def near_list(self, connected=True):
        """The players of the latest list at the near client: those still
        connected, or all of them (a battle keeps a lost player's tank)."""
        lists = self.bots["near"].player_lists()
        return [i for i, c in (lists[-1][1] if lists else []) if c or not connected]

    def start_battle(self):
        from bkm_e2e import PATIENCE, dialog_exists, probe, watch_titles
        self.host.command(ID_START_BATTLE)
        # The start's questions are answered until the count down shows; then
        # one probe watches the title: a stream of probe starts would hold up
        # the Wine server, and with it the host's sends, on a busy machine.
        deadline = time.monotonic() + 10 * PATIENCE
        while time.monotonic() < deadline:
            title = self.host.title() or ""
            if "Count down" in title or "Running" in title:
                break
            for caption in ("確認", "続行確認"):
                if dialog_exists(caption):
                    probe("click", caption, IDYES)
            time.sleep(0.25)
        watch_titles([self.host.window()], "Brakmor - field - Running", timeout=20)

    def end_battle(self):
        self.host.command(ID_END_BATTLE)
        self.host.wait_title(r"Brakmor - field - Game result")

    # The faults.

    def run(self):
        self.open_room()
        self.start_battle()
        wait_until(lambda: len(self.bots["near"].states()) > 10, what="the battle's game states at the near bot")
        self.mark("clean")
        time.sleep(self.d.clean)
        self.faults_in_battle()
        self.end_battle()
        self.mark("battle 1 over")
        self.next_battle()
        self.rejoin()
        self.host_lost()
        self.finish()

    def faults_in_battle(self):
        """One client stops reading and another is cut off, together: the
        cut heals after its time, the reader reads again after its."""
        cut, stopper = self.bots["cut"], self.bots["stop"]
        self.rss_before = rss_kib(self.host_pid)
        self.rss_max = self.rss_before
        self.mark("faults")
        stopper.stop_reading()
        self.links["cut"].cut()
        self.dropped_at = None
        healed = False
        longest = max(self.d.stop, self.d.cut)
        while (now_ms() - self.marks["faults"]) / 1000 < longest:
            self.rss_max = max(self.rss_max, rss_kib(self.host_pid))
            if self.dropped_at is None and self.ids["cut"] not in self.near_list():
                self.dropped_at = now_ms()
            elapsed = (now_ms() - self.marks["faults"]) / 1000
            if not healed and elapsed >= self.d.cut:
                self.links["cut"].heal()
                self.mark("cut healed")
                healed = True
            if elapsed >= self.d.stop and "read again" not in self.marks:
                # Marked first: the bot may take in its backlog and its close
                # before this process runs again.
                self.mark("read again")
                stopper.read_again()
            time.sleep(0.25)
        if "read again" not in self.marks:
            self.mark("read again")
            stopper.read_again()
        if not healed:
            self.links["cut"].heal()
            self.mark("cut healed")
        if self.dropped_at is None and self.ids["cut"] not in self.near_list():
            self.dropped_at = now_ms()
        # The reader's backlog, if any, comes now.
        time.sleep(3)
        self.mark("faults over")

    def gone(self, name):
        """The bot has left the room by its own account, or its process ended."""
        bot = self.bots[name]
        return bot.left_at() is not None or bot.process.poll() is not None

    def next_battle(self):
        self.start_battle()
        wait_until(lambda: any(ms > self.marks["battle 1 over"] for ms, _, _ in self.bots["near"].states()),
                   what="the next battle's game states at the near bot")
        time.sleep(2)
        self.battle2_list = self.near_list(connected=False)
        self.battle2_connected = self.near_list()
        self.battle2_tanks = self.bots["near"].states()[-1][2]
        self.ghosts = [name for name in self.bots if self.gone(name) and self.ids[name] in self.battle2_list]
        self.end_battle()

    def rejoin(self):
        """The cut client, its link healed, comes back: as one player. The
        first bot, if still there, leaves first as Ctrl+C makes it."""
        old = self.bots["cut"]
        self.retired = {"cut": old}
        self.mark("cut left")
        old.end()
        try:
            wait_until(lambda: self.ids["cut"] not in self.near_list(connected=False), timeout=10,
                       what="the first cut bot gone")
        except AssertionError:
            pass  # a ghost: the check below counts it
        before = self.near_list(connected=False)
        self.bots["cut"] = BotPeer(self.links["cut"], label="cut-again")
        try:
            wait_until(lambda: self.bots["cut"].player_id() is not None, timeout=30, what="the cut bot again")
            wait_until(lambda: self.bots["cut"].player_id() in self.near_list(), timeout=10,
                       what="the cut bot again in the near bot's list")
        except AssertionError:
            pass
        self.rejoined_new = [i for i in self.near_list() if i not in before]
        # Still listed after it left: a ghost (a player id can be given again later).
        self.rejoin_ghost = self.ids["cut"] in before

    def host_lost(self):
        """The host stopped or cut off from everybody: every client leaves."""
        self.mark("host lost")
        if self.d.host_fault == "stopped":
            os.kill(self.host_pid, signal.SIGSTOP)
        else:
            self.net.cut_host()
        in_room = [name for name in self.bots if not self.gone(name)]
        self.box_at = None
        try:
            deadline = time.monotonic() + self.d.host_silent
            while time.monotonic() < deadline:
                if self.box_at is None and self.client.lost_box() is not None:
                    self.box_at, self.box_text = now_ms(), self.client.lost_box()
                if self.box_at and all(self.bots[n].left_at(self.marks["host lost"]) for n in in_room):
                    break
                time.sleep(0.25)
        finally:
            if self.d.host_fault == "stopped":
                os.kill(self.host_pid, signal.SIGCONT)
            else:
                self.net.heal_host()
        self.host_lost_left = {name: self.bots[name].left_at(self.marks["host lost"]) for name in in_room}

    def finish(self):
        self.end_peers()
        self.judge()

    def end_peers(self):
        """Ends the bots (their reports are written then), the client and the host."""
        for bot in getattr(self, "bots", {}).values():
            bot.end()
        for game in (getattr(self, "client", None), getattr(self, "host", None)):
            if game:
                game.kill()

    # What held.

    def since(self, mark, ms):
        return None if ms is None or mark not in self.marks else (ms - self.marks[mark]) / 1000

    def judge(self):
        near = self.bots["near"].states()
        battle = (self.marks["clean"], self.marks["faults over"])
        gap = longest_gap(near, *battle)
        self.check("no tick of the host late by more than one Comm (near client, battle 1)",
                   gap <= 2 * COMM, f"longest gap {gap:.0f} ms", timed=True)
        reference = self.bots["near"].frames()
        for name in ("far", "lossy", "stop"):
            bot = self.bots[name]
            left = bot.left_at()
            in_room = (left is None or left >= self.marks["host lost"]) and self.ids[name] in self.battle2_connected
            if name != "stop":
                self.check(f"{name}: not dropped", in_room, "in the room" if in_room else
                           f"left {self.since('clean', left)} s into battle 1, list {self.battle2_list}")
            if in_room:
                lost, behind = lost_events(reference, bot.frames())
                self.check(f"{name}: no frame lost (the near client's events, in order)", not lost,
                           (f"lost by kind: {lost}" if lost else "none lost") + f", {behind} not yet come at the end")
        missing = missing_states(near, self.bots["far"].states(), battle[0], battle[1] - 2000)
        self.check("far: no game state lost in battle 1", missing == 0, f"{missing} missing")
        ages = [a for ms, a in state_ages(near, self.bots["far"].states()) if battle[0] <= ms <= battle[1]]
        far_age = median(ages)
        self.check("far: plays with its added latency (state age about its one-way delay)",
                   FAR_DELAY[0] - FAR_DELAY[1] - 10 <= far_age <= FAR_DELAY[0] + FAR_DELAY[1] + COMM + 60,
                   f"median state age {far_age:.0f} ms", timed=True)
        for name, bot in list(self.bots.items()) + [(f"{n} (first)", b) for n, b in self.retired.items()]:
            errors = bot.report().get("protocol_errors")
            self.check(f"{name}: every divided message whole", errors == 0, f"{errors} broken")
        dropped = self.since("faults", self.dropped_at)
        self.check("cut: dropped by the host within 30 s", dropped is not None and dropped <= 30,
                   "never" if dropped is None else f"after {dropped:.1f} s")
        self.check("no ghost in the next battle", not self.ghosts,
                   f"ghosts {self.ghosts}, {self.battle2_tanks} tanks, list {self.battle2_list}")
        self.check("cut: after the link heals it joins again as one player",
                   len(self.rejoined_new) == 1 and not self.rejoin_ghost,
                   f"new ids {self.rejoined_new}, the first one's {self.ids['cut']} "
                   f"{'still there' if self.rejoin_ghost else 'gone'}")
        growth = self.rss_max - self.rss_before
        self.check("stop: the host's memory within the bound while a client stops reading",
                   growth <= QUEUE_BOUND_KIB + HOST_MEMORY_SLACK_KIB, f"RSS +{growth} KiB")
        catch_up, first_age = self.catch_up()
        stopper = self.bots["stop"]
        told = stopper.left_at(self.marks["read again"]) is not None and self.ids["stop"] not in self.battle2_connected
        self.check("stop: reading again it sees the present, or it was dropped and told",
                   told or (catch_up is not None and catch_up <= 1.0),
                   "dropped and told" if told else
                   f"present after {catch_up if catch_up is None else round(catch_up, 2)} s, "
                   f"first state {first_age if first_age is None else round(first_age / 1000, 1)} s old")
        for name, at in self.host_lost_left.items():
            left = self.since("host lost", at)
            self.check(f"host {self.d.host_fault}: {name} leaves the room within 15 s",
                       left is not None and left <= 15,
                       f"not within {self.d.host_silent} s" if left is None or left > self.d.host_silent
                       else f"after {left:.1f} s")
        box = self.since("host lost", self.box_at)
        self.check(f"host {self.d.host_fault}: the Wine client shows the lost-connection box within 15 s",
                   box is not None and box <= 15 and self.box_text == LOST_TEXT,
                   f"no box within {self.d.host_silent} s" if box is None else f"{self.box_text!r} after {box:.1f} s")

    def catch_up(self):
        """From reading again to the first state at most three Comm old (s),
        and the age of the first state it applied then (ms)."""
        near = self.bots["near"].states()
        after = [(ms, a) for ms, a in state_ages(near, self.bots["stop"].states()) if ms >= self.marks["read again"]]
        if not after:
            return None, None
        present = next((ms for ms, a in after if a is not None and a <= 3 * COMM), None)
        return self.since("read again", present), after[0][1]

    def link_text(self, name):
        return {"near": "clean", "far": f"{FAR_DELAY[0]}+{FAR_DELAY[1]} ms each way",
                "lossy": f"{LOSS_PERCENT} % loss to it", "cut (first)": f"cut {self.d.cut} s",
                "cut": "clean (after the cut)", "stop": f"stops reading {self.d.stop} s"}[name]

    def drops_text(self, name, bot):
        events = []
        if name == "cut (first)":
            dropped = self.since("faults", self.dropped_at)
            left = self.since("faults", bot.left_at())
            events.append(f"dropped by the host {'never' if dropped is None else f'after {dropped:.1f} s'}")
            events.append("left by itself " + (f"after {left:.1f} s of the cut" if left is not None and
                                               bot.left_at() < self.marks.get("cut left", 0) else "never"))
            if self.rejoin_ghost:
                events.append("its player stayed after it left (ghost)")
        elif name == "stop":
            catch_up, first_age = self.catch_up()
            events.append(f"first state after reading again {first_age and round(first_age / 1000, 1)} s old, "
                          f"present after {catch_up and round(catch_up, 2)} s")
            told = self.since("read again", bot.left_at(self.marks.get("read again", 0)))
            if told is not None and bot.left_at() < self.marks.get("host lost", float("inf")):
                events.append(f"told it was dropped {told:.1f} s after reading again")
        elif bot.left_at() is not None and bot.left_at() < self.marks.get("host lost", float("inf")):
            left = self.since("clean", bot.left_at())
            events.append(f"left {left:.1f} s into battle 1" if left is not None else "left before battle 1")
        if name in self.host_lost_left:
            left = self.since("host lost", self.host_lost_left[name])
            events.append(f"host lost: left after {left:.1f} s" if left is not None and left <= self.d.host_silent
                          else f"host lost: still in the room after {self.d.host_silent} s")
        return "; ".join(events)

    def peer_rows(self):
        near = self.bots["near"].states()
        battle = (self.marks.get("clean", 0), self.marks.get("faults over", 0))
        rows = [{"peer": "host", "link": f"{self.d.host_fault} {self.d.host_silent} s at the end",
                 "drops": f"RSS {self.rss_before} KiB, at most {self.rss_max} KiB while a client did not read"}]
        everyone = list(self.bots.items()) + [(f"{n} (first)", b) for n, b in self.retired.items()]
        for name, bot in sorted(everyone, key=lambda nb: nb[0]):
            report, states = bot.report(), bot.states()
            known = [a for _, a in state_ages(near, states) if a is not None]
            in_battle = [st for st in states if battle[0] <= st[0] <= battle[1]]
            latencies = report.get("latencies_ms", [])
            lost, behind = lost_events(self.bots["near"].frames(), bot.frames())
            rows.append({"peer": name, "link": self.link_text(name),
                         "received": frames_text(report.get("frames_received", {})),
                         "sent": frames_text(report.get("frames_sent", {})),
                         "states": len(states),
                         "missing": missing_states(near, states, battle[0], battle[1] - 2000) if in_battle else "-",
                         "age ms": f"{median(known):.0f}/{max(known):.0f}" if known else "-",
                         "gap ms": f"{longest_gap(in_battle, in_battle[0][0], in_battle[-1][0]):.0f}"
                         if in_battle else "-",
                         "ctrl ms": f"{median(latencies):.0f}" if latencies else "-",
                         "events lost/behind": f"{sum(lost.values())}/{behind}" if name in ("far", "lossy", "stop")
                         else "-",
                         "drops": self.drops_text(name, bot)})
        box = self.since("host lost", self.box_at)
        rows.append({"peer": "wine client", "link": "clean",
                     "drops": "host lost: " + (f"lost-connection box after {box:.1f} s" if box is not None
                                               else f"no box within {self.d.host_silent} s")})
        return rows

    def report(self):
        """The table of what each peer saw and the checks, as text (also kept
        among the artifacts)."""
        lines = [f"faults: client cut {self.d.cut} s, client not reading {self.d.stop} s, host "
                 f"{self.d.host_fault} {self.d.host_silent} s; far {FAR_DELAY[0]}+{FAR_DELAY[1]} ms each way, "
                 f"lossy {LOSS_PERCENT} % of what comes to it; Comm {COMM} ms",
                 "frames by kind (1 setting, 2 setting end, 4 player list, 5 game state, 7 count down, 8 end, "
                 "9 damage, 10 keep-alive, 11 reset, 13 sound, 14 divided piece, 15 name, 16 control, 18 version); "
                 "missing: game states of battle 1 the near client got and this one never did; age: median/max "
                 "state age at the client against the near one; gap: longest time without a game state in "
                 "battle 1; ctrl: control change to the first game state showing it (median); events: the near "
                 "client's events (kinds 6-9, 11, 13) this one missed while later ones came, and those not yet "
                 "come when it left",
                 table(self.peer_rows(), ["peer", "link", "received", "sent", "states", "missing", "age ms",
                                          "gap ms", "ctrl ms", "events lost/behind", "drops"]),
                 ""]
        verdict = {True: "held ", False: "FAILED", None: "figure"}
        lines += [f"{verdict[held]} {what}: {figure}" for what, held, figure in self.checks]
        text = "\n".join(lines)
        with open(os.path.join(ARTIFACTS, "net-faults-table.txt"), "w") as f:
            f.write(text + "\n")
        return text
