"""Start-up and shut-down of the real game: titles, the settings file, the About box."""

import os
import unittest

from bkm_e2e import Game, GameTestCase, dialog_text, probe, read_ini, wait_dialog, wait_until, write_map

USER_SETTINGS_TITLE = "ユーザ設定"
ABOUT_TITLE = "Brakmorのﾊﾞｰｼﾞｮﾝ情報"
ID_USER_SETTINGS_CANCEL = 2
USER_NAME, IDOK = 1006, 1

ALL_KEYS = {
    "SETTING": {"AppInit", "Map", "PlayerName", "HP", "NOA", "Speed", "Rotate", "Interval", "Comm",
                "Atack", "Reload", "ShotMode", "Shift", "RTurn", "LTurn", "RoomName", "MaxIn",
                "Password", "RmMngPassword", "Comment"},
    "KEYBOARD": {"Forward", "Back", "Left", "Right", "Atack", "Reload", "ShotMode", "Shift", "LTurn", "RTurn"},
}


def dismiss_first_run_dialog():
    """The first run opens the user settings dialog by itself."""
    wait_dialog(USER_SETTINGS_TITLE)
    probe("click", USER_SETTINGS_TITLE, ID_USER_SETTINGS_CANCEL, check=True)
    wait_until(lambda: probe("exists", USER_SETTINGS_TITLE)[0] != 0, what="the user settings dialog to close")


class StartUp(GameTestCase):
    def test_empty_folder_starts_on_the_empty_map_and_writes_every_setting_at_exit(self):
        game = Game.in_new_folder(self, with_package=False).start()
        self.assertEqual(game.wait_title(r"Brakmor - .* - IDLE"), "Brakmor - init_map - IDLE")
        dismiss_first_run_dialog()
        self.assertEqual(game.close(), 0)

        ini = read_ini(game.path("Brakmor.ini"))
        for section, keys in ALL_KEYS.items():
            self.assertEqual(set(ini.get(section, {})), keys, section)
        self.assertEqual(ini["SETTING"]["AppInit"], "1")
        self.assertEqual(ini["SETTING"]["PlayerName"], "NO NAME")
        self.assertEqual(ini["SETTING"]["Map"], "beta.mpd")

    def test_the_first_start_asks_for_the_name_every_time_in_a_fresh_folder(self):
        """Five first starts in a row, each in a folder of its own with the
        package: the user settings dialog opens over the shown main window,
        visible and in front, and what is entered there is saved."""
        for run in range(5):
            game = Game.in_new_folder(self, name=f"first-start-{run}").start()
            game.wait_title(r"Brakmor - beta - IDLE")
            wait_dialog(USER_SETTINGS_TITLE)
            wait_until(lambda: probe("titled", USER_SETTINGS_TITLE)[1] != "", what=f"run {run}: the dialog shown")
            self.assertEqual(probe("iconic", game.window())[0], 1, f"run {run}: the main window is not minimised")
            probe("settext", USER_SETTINGS_TITLE, USER_NAME, f"player {run}", check=True)
            probe("click", USER_SETTINGS_TITLE, IDOK, check=True)
            wait_until(lambda: probe("exists", USER_SETTINGS_TITLE)[0] != 0, what="the dialog to close")
            self.assertEqual(game.close(), 0)
            self.assertEqual(read_ini(game.path("Brakmor.ini"))["SETTING"]["PlayerName"], f"player {run}")

    def test_settings_file_names_the_map_shown_in_the_title(self):
        game = Game.in_new_folder(self, with_package=False)
        os.makedirs(game.path("maps"))
        write_map(game.path("maps", "desert.mpd"), "砂漠の嵐", 1200, 900,
                  [(0, 1, 4, 0, 0, 100, 100, 200, 180), (6, 50, 6, 0, 0, 400, 400, 460, 460)])
        with open(game.path("Brakmor.ini"), "wb") as f:
            f.write("[SETTING]\r\nAppInit=1\r\nMap=maps\\desert.mpd\r\nHP=150\r\n".encode("cp932"))
        game.start()
        self.assertEqual(game.wait_title(r"Brakmor - .* - IDLE"), "Brakmor - 砂漠の嵐 - IDLE")
        self.assertFalse(probe("exists", USER_SETTINGS_TITLE)[0] == 0, "dialog opened on a later run")
        self.assertEqual(game.close(), 0)
        ini = read_ini(game.path("Brakmor.ini"))
        self.assertEqual(ini["SETTING"]["HP"], "99")
        self.assertEqual(ini["SETTING"]["Map"], "maps\\desert.mpd")

    def test_a_file_that_is_not_a_map_gives_the_empty_map(self):
        game = Game.in_new_folder(self, with_package=False)
        with open(game.path("beta.mpd"), "wb") as f:
            f.write(b"this is not a map file at all")
        with open(game.path("Brakmor.ini"), "wb") as f:
            f.write(b"[SETTING]\r\nAppInit=1\r\n")
        game.start()
        self.assertEqual(game.wait_title(r"Brakmor - .* - IDLE"), "Brakmor - init_map - IDLE")
        self.assertEqual(game.close(), 0)

    def test_about_box_shows_the_version_resource(self):
        game = Game.in_new_folder(self, with_package=False)
        with open(game.path("Brakmor.ini"), "wb") as f:
            f.write(b"[SETTING]\r\nAppInit=1\r\n")
        game.start()
        game.wait_title(r"Brakmor - .* - IDLE")
        game.command(57664)
        wait_dialog(ABOUT_TITLE)
        self.assertEqual(dialog_text(ABOUT_TITLE, 1025), "Brakmor Version 1.21B")
        self.assertNotEqual(dialog_text(ABOUT_TITLE, 1026), "")
        probe("click", ABOUT_TITLE, 1, check=True)
        wait_until(lambda: probe("exists", ABOUT_TITLE)[0] != 0, what="the About box to close")
        self.assertEqual(game.close(), 0)


if __name__ == "__main__":
    unittest.main()
