"""The Windows package as a player gets it: the zip holds exactly the
programs, the data, the maps and the players' guide; unpacked into an empty
folder and started with a fresh Wine prefix, the game reaches its idle title
and the editor its title, and both close cleanly."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from bkm_e2e import Editor, Game, GameTestCase, IDCANCEL, probe, wait_dialog

PACKAGE_ZIP = os.environ.get("BKM_PACKAGE_ZIP", "")
DATA_DIR = os.environ.get("BKM_DATA_DIR", "")
REPO = os.environ.get("BKM_REPO", "")
USER_SETTINGS_TITLE = "ユーザ設定"


def package_files():
    with zipfile.ZipFile(PACKAGE_ZIP) as package:
        names = [n for n in package.namelist() if not n.endswith("/")]
        guide = package.read("Brakmor/guide/index.html").decode("utf-8")
    assert all(n.startswith("Brakmor/") for n in names), names
    return {n[len("Brakmor/"):] for n in names}, guide


def expected_files(guide):
    files = {"BKM.exe", "BKMME.exe", "bkm-bot.exe", "guide/index.html"}
    for folder in ("PIC", "MASK", "SE"):
        files |= {f"{folder}/{name}" for name in os.listdir(os.path.join(DATA_DIR, folder))}
    files |= {name[:-len(".json")] + ".mpd" for name in os.listdir(os.path.join(REPO, "maps"))
              if name.endswith(".json")}
    # Every picture the guide shows, and nothing else beside it.
    files |= {"guide/" + src for src in re.findall(r'<img src="([^"]+)"', guide)}
    return files


class PackageContents(unittest.TestCase):
    def setUp(self):
        if not (PACKAGE_ZIP and DATA_DIR and REPO):
            self.fail("run through scripts/test.sh (needs the package zip and the data folder)")

    def test_the_zip_holds_what_a_player_needs_and_nothing_else(self):
        files, guide = package_files()
        self.assertRegex(os.path.basename(PACKAGE_ZIP), r"^Brakmor-1\.21B\.zip$", "named by the version")
        expected = expected_files(guide)
        self.assertEqual(sorted(expected - files), [], "missing from the package")
        self.assertEqual(sorted(files - expected), [], "in the package but not for players")
        # The data a game needs is there in full, not only what the generator left.
        for needed in ["PIC/0.bmp", "PIC/19.bmp", "MASK/4.bmp", "PIC/body_0.bmp", "PIC/barrel_0.bmp",
                       "SE/0.wav", "SE/21.wav", "beta.mpd"]:
            self.assertIn(needed, files)
        self.assertIn('lang="ja"', guide)
        self.assertIn('id="english"', guide, "the guide has its English section")


class UnpackedWithAFreshPrefix(GameTestCase):
    def test_both_programs_start_from_an_empty_folder_and_close_cleanly(self):
        folder = tempfile.mkdtemp(prefix="bkm-unpacked-")
        prefix = tempfile.mkdtemp(prefix="bkm-fresh-prefix-")
        self.addCleanup(shutil.rmtree, folder, True)
        self.addCleanup(shutil.rmtree, prefix, True)
        with zipfile.ZipFile(PACKAGE_ZIP) as package:
            package.extractall(folder)
        played = os.path.join(folder, "Brakmor")

        outer = os.environ["WINEPREFIX"]
        os.environ["WINEPREFIX"] = prefix
        self.addCleanup(os.environ.__setitem__, "WINEPREFIX", outer)
        self.addCleanup(subprocess.run, ["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=prefix),
                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The prefix's own services start with the first program and live on
        # with its server: their output must not be a pipe someone waits on.
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineboot", "-i"], check=True, timeout=300, **quiet)
        subprocess.run(["wine", "cmd.exe", "/c", "exit"], timeout=120, **quiet)

        game = Game(played, "fresh-game")
        self.addCleanup(game.kill)
        game.start()
        self.assertEqual(game.wait_title(r"Brakmor - .* - IDLE", timeout=60), "Brakmor - beta - IDLE")
        # The first start asks for the player's name.
        wait_dialog(USER_SETTINGS_TITLE, timeout=30)
        probe("click", USER_SETTINGS_TITLE, IDCANCEL, check=True)
        self.assertEqual(game.close(), 0)
        self.assertTrue(os.path.exists(os.path.join(played, "Brakmor.ini")), "the settings are saved beside it")

        editor = Editor(played, "fresh-editor")
        self.addCleanup(editor.kill)
        editor.start()
        self.assertEqual(editor.wait_title(r"Map Editer - Brakmor -.*", timeout=60), Editor.TITLE)
        self.assertEqual(editor.close(), 0)


if __name__ == "__main__":
    unittest.main()
