"""The README's first command on a machine without a display: scripts/play.sh
starts the game on a private display, prints the one address to open in a
browser, a real headless browser shows the game there, and Ctrl+C stops
everything it started."""

import os
import re
import signal
import subprocess
import tempfile
import shutil
import time
import urllib.request

from bkm_e2e import ARTIFACTS, GameTestCase, wait_until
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


def left_in_group(group):
    out = subprocess.run(["ps", "-o", "comm=", "-g", str(group)], capture_output=True, text=True).stdout
    return sorted(name for name in out.split() if name not in WINE_SERVICES)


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
        env = dict(os.environ, BKM_PLAY_DIR=folder)
        env.pop("DISPLAY")
        play = subprocess.Popen([os.path.join(REPO, "scripts", "play.sh"), "--no-build"], env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                text=True, start_new_session=True)
        self.addCleanup(lambda: play.poll() is None and os.killpg(play.pid, signal.SIGKILL))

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

        # Ctrl+C in a terminal: SIGINT to the whole foreground process group.
        os.killpg(play.pid, signal.SIGINT)
        self.assertEqual(play.wait(timeout=30), 130)
        deadline = time.monotonic() + 10
        while left_in_group(play.pid) and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertEqual(left_in_group(play.pid), [], "nothing play.sh started is left")
        self.assertFalse(answers(url), "the browser client has stopped")
