"""The README's first command: on a machine without a display scripts/play.sh
starts the game on a private display, prints the one address to open in a
browser, a real headless browser shows the game there, and Ctrl+C stops
everything it started, the game closed as a player closes it, so that its
settings are saved. On a desktop (the test's display) Ctrl+C saves the name
given in the first start's dialog, and the next run keeps a map the player
edited and one the player made."""

import os
import re
import signal
import subprocess
import tempfile
import shutil
import time
import urllib.request

from bkm_e2e import (ARTIFACTS, MAIN_CLASS, PATIENCE, GameTestCase, probe, read_ini, wait_dialog, wait_until,
                     write_map)
from browser import Browser

REPO = os.environ.get("BKM_REPO", "")


def mean_brightness(png):
    out = subprocess.run(["convert", png, "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"],
                         check=True, capture_output=True, text=True).stdout
    return float(out)


# Processes of the Wine prefix that its first program starts and its server
# ends in its own time; they are not play.sh's.
WINE_SERVICES = {"services.exe", "winedevice.exe", "plugplay.exe", "explorer.exe", "rpcss.exe", "svchost.exe",
                 "conhost.exe", "wineserver"}


USER_SETTINGS_TITLE = "ユーザ設定"
USER_NAME, IDOK = 1006, 1


def left_of(folder):
    """The processes started for one play.sh run, but for the prefix's
    services: every one of them has the run's BKM_PLAY_DIR in its
    environment (play.sh starts the game and the display in sessions of
    their own, out of the terminal's process group)."""
    marker = f"BKM_PLAY_DIR={folder}".encode()
    left = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if marker not in f.read().split(b"\0"):
                    continue
            with open(f"/proc/{pid}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue
        if name not in WINE_SERVICES:
            left.append(name)
    return sorted(left)


def start_play(test, folder, display=None):
    """scripts/play.sh --no-build in a session of its own, as a terminal runs
    it: Ctrl+C there is SIGINT to that whole process group."""
    env = dict(os.environ, BKM_PLAY_DIR=folder)
    if display is None:
        env.pop("DISPLAY")
    play = subprocess.Popen([os.path.join(REPO, "scripts", "play.sh"), "--no-build"], env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True, start_new_session=True)
    test.addCleanup(lambda: play.poll() is None and os.killpg(play.pid, signal.SIGKILL))
    test.addCleanup(play.stdout.close)
    return play


def ctrl_c(test, play, folder):
    """Ctrl+C in the terminal; play.sh ends with 130 once the game has closed,
    and leaves nothing it started behind."""
    os.killpg(play.pid, signal.SIGINT)
    test.assertEqual(play.wait(timeout=60 * PATIENCE), 130)
    wait_until(lambda: not left_of(folder), timeout=10, what=f"play.sh's processes to end: {left_of(folder)}")


def answers(url):
    try:
        with urllib.request.urlopen(url, timeout=2) as reply:
            return reply.status == 200
    except OSError:
        return False


class PlayWithoutADisplay(GameTestCase):
    def test_the_game_is_seen_in_a_browser_and_ctrl_c_stops_everything(self):
        folder = tempfile.mkdtemp(prefix="bkm-play-")
        self.addCleanup(shutil.rmtree, folder, True)
        play = start_play(self, folder)

        line = wait_until(lambda: play.stdout.readline(), timeout=60, what="play.sh's address")
        found = re.search(r"open (http://\S+) in a browser", line)
        self.assertIsNotNone(found, line)
        url = found.group(1)
        self.assertTrue(url.startswith("http://localhost:"), "the browser client listens on this machine only")
        self.assertTrue(answers(url), "the address answers")

        os.makedirs(ARTIFACTS, exist_ok=True)
        shot = os.path.join(ARTIFACTS, "play-browser.png")
        # The game's first showing takes a few seconds under Wine.
        time.sleep(4)
        with Browser() as browser:
            browser.screenshot(url, shot, seconds=6)
        self.assertGreater(mean_brightness(shot), 0.08, "the browser shows the game, not a black page")

        # The first start's dialog is open: Ctrl+C closes it, then the game.
        ctrl_c(self, play, folder)
        self.assertFalse(answers(url), "the browser client has stopped")
        ini = read_ini(os.path.join(folder, "Brakmor", "Brakmor.ini"))
        self.assertEqual(ini["SETTING"]["AppInit"], "1", "the game saved its settings")


class PlayOnADesktop(GameTestCase):
    def test_ctrl_c_saves_the_settings_and_the_next_run_keeps_the_players_maps(self):
        folder = tempfile.mkdtemp(prefix="bkm-play-")
        self.addCleanup(shutil.rmtree, folder, True)
        game_folder = os.path.join(folder, "Brakmor")

        play = start_play(self, folder, display=os.environ["DISPLAY"])
        wait_dialog(USER_SETTINGS_TITLE, timeout=60)
        probe("settext", USER_SETTINGS_TITLE, USER_NAME, "初心者", check=True)
        probe("click", USER_SETTINGS_TITLE, IDOK, check=True)
        wait_until(lambda: probe("exists", USER_SETTINGS_TITLE)[0] != 0, what="the dialog to close")
        ctrl_c(self, play, folder)
        self.assertEqual(read_ini(os.path.join(game_folder, "Brakmor.ini"))["SETTING"]["PlayerName"], "初心者")

        # The player edits the shipped map and makes one of their own.
        write_map(os.path.join(game_folder, "beta.mpd"), "edited", 800, 600, [(0, 1, 4, 0, 0, 100, 100, 200, 180)])
        write_map(os.path.join(game_folder, "mine.mpd"), "mine", 600, 600)
        with open(os.path.join(game_folder, "beta.mpd"), "rb") as f:
            edited = f.read()

        play = start_play(self, folder, display=os.environ["DISPLAY"])
        line = wait_until(lambda: play.stdout.readline(), timeout=60, what="play.sh's first line")
        self.assertEqual(line.strip(), "play: kept your changed beta.mpd (the package's copy is not unpacked over it)")
        wait_until(lambda: probe("title", MAIN_CLASS) == (0, "Brakmor - edited - IDLE"), timeout=60,
                   what="the game on the edited map")
        self.assertNotEqual(probe("exists", USER_SETTINGS_TITLE)[0], 0, "the name is not asked again")
        ctrl_c(self, play, folder)
        with open(os.path.join(game_folder, "beta.mpd"), "rb") as f:
            self.assertEqual(f.read(), edited)
        self.assertTrue(os.path.exists(os.path.join(game_folder, "mine.mpd")))
        self.assertEqual(read_ini(os.path.join(game_folder, "Brakmor.ini"))["SETTING"]["PlayerName"], "初心者")
