"""The end-to-end harness: the real BKM.exe under Wine, driven from outside.

The test command (scripts/test.sh) provides the Wine prefix, the private Xvfb
display with its window manager and these variables:
  BKM_PACKAGE_DIR   the package folder (BKM.exe beside PIC, MASK, SE, maps)
  BKM_PROBE         bkmprobe.exe, which reads and drives windows from a second process
  BKM_E2E_ARTIFACTS where screenshots and logs of a run are kept
  BKM_LOBBY_SERVER  the native bkm-lobby, for scenarios with the lobby
  BKM_PEER          the native test peer of the room protocol (tests/peer)
"""

import json
import os
import re
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import urllib.request

PACKAGE_DIR = os.environ.get("BKM_PACKAGE_DIR", "")
PROBE = os.environ.get("BKM_PROBE", "")
ARTIFACTS = os.environ.get("BKM_E2E_ARTIFACTS", tempfile.gettempdir())
LOBBY_SERVER = os.environ.get("BKM_LOBBY_SERVER", "")
PEER = os.environ.get("BKM_PEER", "")

MAIN_CLASS = "BrakmorWnd"
ROOM_DIALOG_TITLE = "部屋作成/部屋設定"
ENTRY_DIALOG_TITLE = "直接入室"
ENTRY_NAME, ENTRY_PASSWORD, ENTRY_HOST = 1006, 1012, 1008
ROOM_PASSWORD = 1018
ID_ROOM_CREATE, ID_DIRECT_ENTRY = 40015, 40016
CONFIRM_TITLE = "確認"
CHAT_LIST_TITLE = "チャット"
CHAT_LIST_CONTROL = 1003
RESULT_TITLE = "ゲーム結果"
IDOK, IDCANCEL, IDYES, IDNO = 1, 2, 6, 7
# Where a click gives a game's main window the focus: a corner of the view
# that no companion covers (the game result window comes up in the middle of
# the screen, over the view).
FOCUS_POINT = (40, 40)
# How many times its nominal bound a wait on the game may take before it
# counts as a failure. Every wait returns as soon as its state is there, so a
# generous bound costs a passing run nothing, while a machine whose every core
# is busy starts Wine processes and paints windows many times slower.
PATIENCE = float(os.environ.get("BKM_E2E_PATIENCE", "4"))


def wait_until(condition, timeout=15.0, interval=0.05, what="condition"):
    """Polls `condition` until it returns a true value, which is returned;
    fails after `timeout` seconds times PATIENCE."""
    timeout *= PATIENCE
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def probe(*args, check=False):
    """Runs bkmprobe; returns (exit code, stdout as text). A step that must
    succeed (`check`) fails with the probe's own reason on its standard error;
    one that fails without a word is Wine's process start failing on a loaded
    machine, and runs once more."""
    for attempt in range(2 if check else 1):
        result = subprocess.run(["wine", PROBE, *map(str, args)], stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=30 * PATIENCE)
        if result.returncode == 0 or result.stderr or result.stdout:
            break
    out = result.stdout.decode("utf-8", "replace").rstrip("\r\n")
    if check and result.returncode != 0:
        raise AssertionError(f"bkmprobe {' '.join(map(str, args))} failed with {result.returncode}: "
                             f"{result.stderr.decode('utf-8', 'replace')}")
    return result.returncode, out


def watch_titles(windows, final, timeout=15.0, on_change=None):
    """The titles of the windows (probe names) as they change, each change as
    (seconds since the watch began, index of the window, title), read by one
    probe that polls them in its own process, so that a change shorter than a
    process start is still seen and the times are the game's own. Ends once
    every title is `final`; fails after `timeout` seconds times PATIENCE.
    `on_change(seconds, index, title)` is called for each change as it comes."""
    watcher = subprocess.Popen(["wine", PROBE, "watch", str(int(timeout * PATIENCE * 1000)), final, *windows],
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    changes = []
    try:
        for raw in watcher.stdout:
            ms, index, title = raw.decode("utf-8", "replace").rstrip("\r\n").split(" ", 2)
            changes.append((int(ms) / 1000, int(index), title))
            if on_change:
                on_change(*changes[-1])
        code = watcher.wait(30 * PATIENCE)
    finally:
        if watcher.poll() is None:
            watcher.kill()
            watcher.wait()
        watcher.stdout.close()
    if code != 0:
        raise AssertionError(f"timed out waiting for every title to be {final!r}: {changes}")
    return changes


def main_windows():
    """The handles of every game main window on the display."""
    code, out = probe("list", MAIN_CLASS)
    return set(out.split()) if code == 0 else set()


def write_map(path, name, width, height, objects=()):
    """Writes a map file: name, size, 22-byte objects
    (kind, hp, picture, front, team, left, top, right, bottom), check word 0."""
    data = name.encode("cp932")[:10].ljust(11, b"\0")
    data += struct.pack("<iiI", width, height, len(objects))
    for o in objects:
        data += struct.pack("<BBHBBiiii", *o)
    data += struct.pack("<I", 0)
    with open(path, "wb") as f:
        f.write(data)


def read_ini(path):
    """The settings file as {section: {key: value}}, values as Shift-JIS text."""
    sections, current = {}, None
    with open(path, "rb") as f:
        for raw in f.read().decode("cp932", "replace").splitlines():
            line = raw.strip()
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1], {})
            elif "=" in line and current is not None:
                key, value = line.split("=", 1)
                current[key] = value
    return sections


class Picture:
    """A 24-bit bottom-up BMP as rows of (r, g, b) pixels."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    @staticmethod
    def from_bmp(path):
        with open(path, "rb") as f:
            data = f.read()
        offset, = struct.unpack_from("<I", data, 10)
        width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
        assert bits == 24, f"{path}: {bits} bits per pixel"
        stride = (width * 3 + 3) & ~3
        rows = []
        for y in range(abs(height)):
            line = height - 1 - y if height > 0 else y
            start = offset + line * stride
            row = data[start:start + width * 3]
            rows.append([(row[i + 2], row[i + 1], row[i]) for i in range(0, width * 3, 3)])
        return Picture(width, abs(height), rows)

    def pixels(self, left, top, right, bottom):
        for y in range(top, min(bottom, self.height)):
            yield from self.rows[y][left:min(right, self.width)]


class WineProgram:
    """One of the programs (BKM.exe, BKMME.exe) running under Wine in its own
    folder, found by the main windows that appeared when it started."""

    EXE = ""

    def __init__(self, folder, name):
        self.folder = folder
        self.name = name
        self.process = None
        self.log = None
        self.others = set()  # main windows that were there before this program started
        self.hwnd = None

    @classmethod
    def _in_new_folder(cls, test, with_package, name):
        folder = tempfile.mkdtemp(prefix=f"bkm-{name}-")
        test.addCleanup(shutil.rmtree, folder, True)
        if with_package:
            shutil.copytree(PACKAGE_DIR, folder, dirs_exist_ok=True)
        else:
            shutil.copy(os.path.join(PACKAGE_DIR, cls.EXE), folder)
        program = cls(folder, name)
        test.addCleanup(program.kill)
        return program

    @staticmethod
    def main_windows():
        raise NotImplementedError

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def start(self, *args, env=None):
        """Starts the program with `args`; `env` adds to (or replaces) variables
        of its environment, as the locale of one process."""
        self.others = self.main_windows()
        os.makedirs(ARTIFACTS, exist_ok=True)
        self.log = open(os.path.join(ARTIFACTS, f"{self.name}-wine.log"), "ab")
        self.process = subprocess.Popen(["wine", self.EXE, *args], cwd=self.folder, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=self.log, env={**os.environ, **(env or {})})
        return self

    def window(self):
        """The probe's name for this program's main window: its handle, so that
        two programs on one display are told apart."""
        if self.hwnd is None:
            new = wait_until(lambda: self.main_windows() - self.others, what=f"the main window of {self.name}")
            self.hwnd = "#" + sorted(new)[0]
        return self.hwnd

    def title(self):
        code, out = probe("title", self.window())
        return out if code == 0 else None

    def wait_title(self, pattern, timeout=20.0):
        """Waits for a main window title matching the regular expression."""
        regex = re.compile(pattern)
        # Each look is a Wine process: a few a second leave the Wine server to
        # the programs under test on a busy machine.
        return wait_until(lambda: (t := self.title()) is not None and regex.fullmatch(t) and t,
                          timeout, interval=0.2, what=f"title /{pattern}/ (last: {self.title()!r})")

    def command(self, command_id):
        probe("command", self.window(), command_id, check=True)

    def screenshot(self, name):
        """Saves the whole display as a PNG in the artifacts folder; returns its path."""
        os.makedirs(ARTIFACTS, exist_ok=True)
        path = os.path.join(ARTIFACTS, f"{name}.png")
        subprocess.run(["import", "-window", "root", path], check=True, capture_output=True)
        return path

    def capture(self, name, window=None):
        """What the main window's client area (or another window's) shows now,
        read back from the screen; a PNG copy is kept in the artifacts folder."""
        os.makedirs(ARTIFACTS, exist_ok=True)
        bmp = os.path.join(ARTIFACTS, f"{name}.bmp")
        probe("capture", window or self.window(), bmp, check=True)
        subprocess.run(["convert", bmp, os.path.join(ARTIFACTS, f"{name}.png")], capture_output=True)
        return Picture.from_bmp(bmp)

    def settled_capture(self, name, timeout=5.0):
        """A capture once two in a row agree: the window raised a moment ago
        has repainted what another window covered (a loaded machine may take
        a while), and nothing on it is still moving. Takes the last one when
        it keeps changing for `timeout` seconds (times PATIENCE)."""
        last = [self.capture(name)]

        def same_again():
            picture = self.capture(name)
            same = picture.rows == last[0].rows
            last[0] = picture
            return same
        try:
            wait_until(same_again, timeout, interval=0.1, what=f"{name} to settle")
        except AssertionError:
            pass
        return last[0]

    def close(self, timeout=20.0):
        """Closes the main window as its close box does and waits for the exit code."""
        probe("close", self.window(), check=True)
        return self.wait_exit(timeout)

    def wait_exit(self, timeout=20.0):
        return self.process.wait(timeout * PATIENCE)

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.log:
            self.log.close()
            self.log = None


class Game(WineProgram):
    """One BKM.exe process in its own folder."""

    EXE = "BKM.exe"

    def __init__(self, folder, name="game"):
        super().__init__(folder, name)

    @staticmethod
    def in_new_folder(test, with_package=True, name="game"):
        """A fresh folder for one run: the package's files, or BKM.exe alone."""
        return Game._in_new_folder(test, with_package, name)

    @staticmethod
    def main_windows():
        return main_windows()

    def window_id(self):
        """The X window of the main window, for xdotool."""
        def find():
            r = subprocess.run(["xdotool", "search", "--all", "--pid", str(self.process.pid), "--name", "^Brakmor - "],
                               capture_output=True, text=True)
            ids = r.stdout.split()
            return ids[0] if ids else None
        return wait_until(find, what="the main window on the display")

    def keys(self, *keys):
        """Types keys (xdotool names: F5, shift+F5, Return) as a person would: a
        click into a corner of the battlefield view for the focus, then the
        keys on the keyboard. Accelerators need the real focus, which keys sent
        to a window do not give."""
        self.click(*FOCUS_POINT)
        subprocess.run(["xdotool", "key", *keys], check=True)

    def hold(self, key, seconds):
        """Holds a key down for a while, with the keyboard's auto-repeat."""
        self.click(*FOCUS_POINT)
        subprocess.run(["xdotool", "keydown", key], check=True)
        time.sleep(seconds)
        subprocess.run(["xdotool", "keyup", key], check=True)

    def click(self, x, y):
        """A left click at (x, y) of the main window, raised first, so that of
        two games on one display the one meant takes the click."""
        self.raise_window()
        subprocess.run(["xdotool", "mousemove", "--window", self.window_id(), str(x), str(y), "click", "1"],
                       check=True)
        time.sleep(0.2)

    def raise_window(self):
        """Brings the main window above the others and gives it the focus, so
        that a capture from the screen shows it whole and keys reach it; returns
        once the window manager has made it the active window and the display
        has given it the focus, asking again now and then (a request the window
        manager takes while it is busy can be lost on a loaded machine)."""
        window = self.window_id()
        asked = [0.0]

        def active():
            if time.monotonic() - asked[0] > 2:
                subprocess.run(["xdotool", "windowactivate", window], capture_output=True)
                asked[0] = time.monotonic()
            state = [subprocess.run(["xdotool", verb], capture_output=True, text=True).stdout.strip()
                     for verb in ("getactivewindow", "getwindowfocus")]
            return state == [window, window]
        wait_until(active, what=f"{self.name}'s main window to be active")
        time.sleep(0.2)

    def owned(self, title):
        """The probe's name for this game's own window titled `title` (a
        companion window: mini map, result, chat list, chat input), or None."""
        code, out = probe("owned", self.window(), title)
        return "#" + out if code == 0 else None

    def chat_lines(self):
        """The lines of this game's chat list, oldest first."""
        code, out = probe("lines", self.owned(CHAT_LIST_TITLE), CHAT_LIST_CONTROL)
        return out.splitlines() if code == 0 and out else []

    def result_rows(self, control):
        """The rows of one list of this game's result window, as tuples of texts."""
        return [tuple(row) for row in list_rows(self.owned(RESULT_TITLE), control)]

    def move(self, x, y):
        subprocess.run(["xdotool", "windowmove", "--sync", self.window_id(), str(x), str(y)], capture_output=True)

    def create_room(self, map_name, password=""):
        """Creates a room through the room dialog, with an entry password."""
        self.command(ID_ROOM_CREATE)
        wait_dialog(ROOM_DIALOG_TITLE)
        if password:
            probe("settext", ROOM_DIALOG_TITLE, ROOM_PASSWORD, password, check=True)
        probe("click", ROOM_DIALOG_TITLE, IDOK, check=True)
        self.wait_title(rf"Brakmor - {map_name} - Starting\.\.\.")

    def direct_entry(self, host, name, password=""):
        """Joins the room at `host` through the direct entry dialog."""
        self.command(ID_DIRECT_ENTRY)
        wait_dialog(ENTRY_DIALOG_TITLE)
        probe("settext", ENTRY_DIALOG_TITLE, ENTRY_NAME, name, check=True)
        probe("settext", ENTRY_DIALOG_TITLE, ENTRY_PASSWORD, password, check=True)
        probe("settext", ENTRY_DIALOG_TITLE, ENTRY_HOST, host, check=True)
        probe("click", ENTRY_DIALOG_TITLE, IDOK, check=True)
        wait_until(lambda: not dialog_exists(ENTRY_DIALOG_TITLE), what="the direct entry dialog to close")

    @staticmethod
    def two_in_a_room(host, guest, map_name, guest_name, guest_map="beta"):
        """Starts two games side by side, the host top left and the guest
        below right, opens a room on the host and lets the guest join it by
        direct entry; returns when the guest has the host's settings."""
        host.start()
        host.wait_title(rf"Brakmor - {map_name} - IDLE")
        host.move(0, 0)
        guest.start()
        guest.wait_title(rf"Brakmor - {guest_map} - IDLE")
        guest.move(240, 330)
        host.create_room(map_name)
        guest.direct_entry("127.0.0.1", guest_name)
        # The host's map and name come with its settings.
        guest.wait_title(rf"Brakmor - {map_name} - Starting\.\.\.")

    def start_lone_battle(self, map_name):
        """Creates a room through the room dialog and starts a battle alone,
        answering Yes to the question; returns when the battle runs."""
        self.keys("ctrl+F7")
        wait_dialog(ROOM_DIALOG_TITLE)
        probe("click", ROOM_DIALOG_TITLE, IDOK, check=True)
        self.wait_title(rf"Brakmor - {map_name} - Starting\.\.\.")
        self.keys("F5")
        wait_dialog(CONFIRM_TITLE)
        probe("click", CONFIRM_TITLE, IDYES, check=True)


class Editor(WineProgram):
    """One BKMME.exe process in its own folder with the package, driven in its
    map view with the mouse and the keyboard as a map maker would."""

    EXE = "BKMME.exe"
    TITLE = "Map Editer - Brakmor -"
    VIEW_ID = 1100

    def __init__(self, folder, name="editor"):
        super().__init__(folder, name)

    @staticmethod
    def in_new_folder(test, name="editor"):
        return Editor._in_new_folder(test, True, name)

    @staticmethod
    def main_windows():
        code, out = probe("titled", Editor.TITLE)
        return set(out.split()) if code == 0 else set()

    def field(self, control_id):
        code, out = probe("text", self.window(), control_id)
        return out if code == 0 else None

    def view(self):
        """The map view's client area on the screen: x, y, width, height."""
        code, out = probe("client", self.window(), self.VIEW_ID, check=True)
        return tuple(int(v) for v in out.split())

    def _at(self, point):
        x, y, _, _ = self.view()
        return str(x + point[0]), str(y + point[1])

    def click(self, point, ctrl=False):
        """A left click at a point of the map view (pixels from its corner)."""
        x, y = self._at(point)
        held = ["keydown", "ctrl"] if ctrl else []
        released = ["keyup", "ctrl"] if ctrl else []
        subprocess.run(["xdotool", "mousemove", x, y, *held, "click", "1", *released], check=True)
        time.sleep(0.2)

    def drag(self, start, end, steps=5):
        """Presses the left button at `start` of the map view, moves to `end`
        in a few steps and releases it there."""
        x0, y0 = (int(v) for v in self._at(start))
        x1, y1 = (int(v) for v in self._at(end))
        subprocess.run(["xdotool", "mousemove", str(x0), str(y0), "mousedown", "1"], check=True)
        for i in range(1, steps + 1):
            time.sleep(0.05)
            subprocess.run(["xdotool", "mousemove", str(x0 + (x1 - x0) * i // steps),
                            str(y0 + (y1 - y0) * i // steps)], check=True)
        time.sleep(0.1)
        subprocess.run(["xdotool", "mouseup", "1"], check=True)
        time.sleep(0.2)

    def keys(self, *keys):
        """Types keys on the keyboard into the focused window (the view after
        a click)."""
        subprocess.run(["xdotool", "key", *keys], check=True)
        time.sleep(0.2)

    def zoom_in_at(self, point):
        """Ctrl and one notch of the wheel away from the user over a point of
        the map view: the view zooms in one step around it."""
        x, y = self._at(point)
        subprocess.run(["xdotool", "mousemove", x, y, "keydown", "ctrl", "click", "4", "keyup", "ctrl"], check=True)
        time.sleep(0.2)


class Zoomed:
    """The map view's arithmetic at a zoom: `corner` is the map point at its
    top-left corner; `view(map_point)` the view pixel that shows a map point
    (the first whose left and top edges lie on or after it)."""

    def __init__(self, corner, zoom):
        self.corner, self.zoom = corner, zoom

    @staticmethod
    def around(point, zoom):
        """From 100 % at the map's corner, zoomed around view point `point`."""
        return Zoomed(tuple(p - p * 100 // zoom for p in point), zoom)

    def view(self, map_point):
        return tuple(-(-(m - c) * self.zoom // 100) for m, c in zip(map_point, self.corner))


class LobbyServer:
    """A real bkm-lobby on the game's lobby port 2236 of 127.0.0.1, its web
    side on a port of the system's choice; its log is kept as an artifact."""

    def __init__(self, test):
        os.makedirs(ARTIFACTS, exist_ok=True)
        folder = tempfile.mkdtemp(prefix="bkm-lobby-")
        test.addCleanup(shutil.rmtree, folder, True)
        self.log_path = os.path.join(ARTIFACTS, "bkm-lobby.log")
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen(
            [LOBBY_SERVER, "--port", "2236", "--http", "0", "--bind", "127.0.0.1",
             "--db", os.path.join(folder, "lobby.sqlite")],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.log)
        test.addCleanup(self.stop)
        line = wait_until(lambda: re.search(r"web page on port (\d+)", self.log_text()), what="bkm-lobby to listen")
        self.http_port = int(line.group(1))

    def log_text(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def rooms(self):
        """The room list as the lobby's JSON has it."""
        with urllib.request.urlopen(f"http://127.0.0.1:{self.http_port}/rooms.json", timeout=5) as r:
            return json.load(r)["rooms"]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        self.log.close()


def list_rows(title, control_id):
    """The lines of a list view as lists of column texts."""
    code, out = probe("rows", title, control_id)
    return [line.split("\t") for line in out.splitlines()] if code == 0 and out else []


def dialog_exists(title):
    return probe("exists", title)[0] == 0


def wait_dialog(title, timeout=15.0):
    wait_until(lambda: dialog_exists(title), timeout, what=f"dialog {title!r}")


def dialog_text(title, control_id):
    code, out = probe("text", title, control_id)
    return out if code == 0 else None


class Peer:
    """The native test peer (tests/peer/bkm_peer.cpp), driven line by line:
    each command gets one answer."""

    def __init__(self, test):
        self.process = subprocess.Popen([PEER], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        test.addCleanup(self.stop)

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        if not answer:
            raise AssertionError(f"the peer ended on {command!r}")
        return answer

    def ok(self, command):
        answer = self.ask(command)
        if answer != "ok":
            raise AssertionError(f"peer: {command!r} -> {answer!r}")

    def send(self, player_id, kind, body=b"", divided=False):
        self.ok(f"{'divided' if divided else 'send'} {player_id} {kind} {body.hex() or '-'}")

    def expect(self, kind, timeout=10.0):
        """The next frame of `kind` as (header id, body); kind 5 is a whole
        divided game state. Fails on a timeout or a closed connection."""
        answer = self.ask(f"expect {kind} {int(timeout * PATIENCE * 1000)}")
        words = answer.split()
        if words[0] == "frame" and int(words[2]) == kind:
            return int(words[1]), bytes.fromhex(words[3]) if words[3] != "-" else b""
        if words[0] == "divided" and int(words[1]) == kind:
            return 0, bytes.fromhex(words[2])
        raise AssertionError(f"peer: expected kind {kind}, got {answer!r}")

    def closed(self, timeout=10.0):
        """True when the game closes the connection within `timeout` (times PATIENCE)."""
        deadline = time.monotonic() + timeout * PATIENCE
        while time.monotonic() < deadline:
            answer = self.ask("next 200")
            if answer == "closed":
                return True
        return False

    def until(self, kind, timeout=10.0):
        """Everything that comes up to the first frame of `kind`, as
        (kind, header id, body), that frame last."""
        seen, deadline = [], time.monotonic() + timeout * PATIENCE
        while time.monotonic() < deadline:
            words = self.ask("next 200").split()
            if words[0] in ("timeout",):
                continue
            if words[0] == "closed":
                raise AssertionError(f"peer: closed before kind {kind}")
            if words[0] == "frame":
                seen.append((int(words[2]), int(words[1]), bytes.fromhex(words[3]) if words[3] != "-" else b""))
                if seen[-1][0] == kind:
                    return seen
            else:
                seen.append((int(words[1]) | 0x10000, 0, bytes.fromhex(words[2])))
        raise AssertionError(f"peer: no kind {kind} within {timeout} s")

    def count(self, kind, seconds):
        return int(self.ask(f"count {kind} {int(seconds * 1000)}").split()[1])

    def stop(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write("quit\n")
                self.process.stdin.flush()
                self.process.wait(5)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
        for pipe in (self.process.stdin, self.process.stdout):
            pipe.close()


class GameTestCase(unittest.TestCase):
    """Fails at once, rather than passing unseen, outside the test command."""

    def setUp(self):
        if not (PACKAGE_DIR and PROBE and os.environ.get("DISPLAY") and os.environ.get("WINEPREFIX")):
            self.fail("run through scripts/test.sh (needs the package, the probe, Wine and a display)")
