"""The settings dialogs of the game menu in the real game: the clamps of
their numeric fields, the "NO NAME" rule, the map choice with its warning,
and what OK leaves in the settings file at exit."""

import unittest

from bkm_e2e import GameTestCase, dialog_exists, dialog_text, probe, read_ini, wait_dialog, wait_until
from test_menu_room import close_dialog as close, started_game

USER = ("ユーザ設定", 40021)
ROOM = ("部屋作成/部屋設定", 40015)
GAME = ("ｹﾞｰﾑの設定", 40003)
FILE_DIALOG = "マップファイルの選択"
WARNING = "エラー"  # the error box's default caption in the Japanese locale
IDOK, IDCANCEL = 1, 2
FILE_NAME = 1148  # the file-open dialog's file name box
MESSAGE_TEXT = 65535

# (dialog, field, typed, shown after OK, settings key)
CLAMPS = [
    (USER, 1015, "5", "10", "Interval"),
    (USER, 1015, "1000", "500", "Interval"),
    (USER, 1015, "", "10", "Interval"),
    (USER, 1006, "", "NO NAME", "PlayerName"),
    (ROOM, 1020, "1", "2", "MaxIn"),
    (ROOM, 1020, "99", "20", "MaxIn"),
    (ROOM, 1024, "5", "10", "Comm"),
    (ROOM, 1024, "999", "500", "Comm"),
    (ROOM, 1017, "", "NO NAME", "RoomName"),
    (GAME, 1026, "0", "1", "NOA"),
    (GAME, 1020, "150", "99", "HP"),
    (GAME, 1028, "3", "5", "Speed"),
    (GAME, 1030, "120", "90", "Rotate"),
    (GAME, 1030, "45", "45", "Rotate"),
]


def open_dialog(game, dialog):
    title, command = dialog
    game.command(command)
    wait_dialog(title)
    return title


class SettingsDialogs(GameTestCase):
    def test_numeric_fields_are_clamped_and_empty_names_become_no_name(self):
        game = started_game(self)
        last = {}
        for dialog, field, typed, shown, key in CLAMPS:
            with self.subTest(dialog=dialog[0], field=field, typed=typed):
                title = open_dialog(game, dialog)
                probe("settext", title, field, typed, check=True)
                close(title, IDOK)
                open_dialog(game, dialog)
                self.assertEqual(dialog_text(title, field), shown)
                close(title, IDCANCEL)
                last[key] = shown
        # The room dialog's first OK made this program the host of a room.
        game.wait_title(r"Brakmor - beta - Starting\.\.\.")
        self.assertEqual(game.close(), 0)
        setting = read_ini(game.path("Brakmor.ini"))["SETTING"]
        self.assertEqual({key: setting[key] for key in last}, last)

    def test_cancel_changes_nothing(self):
        game = started_game(self)
        title = open_dialog(game, USER)
        probe("settext", title, 1006, "戦車長", check=True)
        close(title, IDOK)
        open_dialog(game, USER)
        probe("settext", title, 1006, "別人", check=True)
        probe("settext", title, 1015, "250", check=True)
        close(title, IDCANCEL)
        open_dialog(game, USER)
        self.assertEqual(dialog_text(title, 1006), "戦車長")
        self.assertEqual(dialog_text(title, 1015), "33")
        close(title, IDCANCEL)
        self.assertEqual(game.close(), 0)
        self.assertEqual(read_ini(game.path("Brakmor.ini"))["SETTING"]["PlayerName"], "戦車長")

    def choose_map(self, game, file_name):
        probe("click", GAME[0], 1011, check=True)
        wait_dialog(FILE_DIALOG)
        probe("settext", FILE_DIALOG, FILE_NAME, file_name, check=True)
        probe("click", FILE_DIALOG, IDOK, check=True)
        wait_until(lambda: not dialog_exists(FILE_DIALOG), what="the file dialog to close")

    def test_a_chosen_file_that_is_no_map_warns_and_keeps_the_map(self):
        game = started_game(self)
        with open(game.path("notes.txt"), "w") as f:
            f.write("not a map\n")
        open_dialog(game, GAME)
        self.assertEqual(dialog_text(GAME[0], 1022), "beta")
        self.choose_map(game, "notes.txt")
        wait_dialog(WARNING)
        self.assertEqual(dialog_text(WARNING, MESSAGE_TEXT), "選択したファイルはマップデータファイルではありません。")
        close(WARNING, IDOK)
        self.assertEqual(dialog_text(GAME[0], 1022), "beta")

        # A real map is shown at once but only loaded on OK.
        self.choose_map(game, "quad.mpd")
        shown = dialog_text(GAME[0], 1022)
        self.assertNotEqual(shown, "beta")
        self.assertEqual(game.title(), "Brakmor - beta - IDLE")
        close(GAME[0], IDOK)
        game.wait_title(rf"Brakmor - {shown} - .*")
        self.assertEqual(game.close(), 0)
        self.assertEqual(read_ini(game.path("Brakmor.ini"))["SETTING"]["Map"].lower().rsplit("\\", 1)[-1], "quad.mpd")


if __name__ == "__main__":
    unittest.main()
