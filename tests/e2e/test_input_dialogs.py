"""The key and gamepad assignment dialogs in the real game: what they show,
and that what OK stores is in the settings file when the game ends."""

import unittest

from bkm_e2e import Game, GameTestCase, dialog_text, probe, read_ini, wait_dialog, wait_until

TITLE = "ゲームパッド設定"  # both dialogs carry it
ID_GAMEPAD_SETTINGS = 40013
ID_KEYBOARD_SETTINGS = 40014
IDOK, IDCANCEL = 1, 2

# Field ids and the settings they show, with their defaults.
KEY_FIELDS = {1032: ("Atack", "13"), 1033: ("Reload", "82"), 1034: ("ShotMode", "67"),
              1035: ("Shift", "17"), 1036: ("RTurn", "39"), 1037: ("LTurn", "37"),
              1038: ("Forward", "87"), 1039: ("Back", "83"), 1040: ("Right", "68"),
              1041: ("Left", "65")}
PAD_FIELDS = {1032: ("Atack", "0"), 1033: ("Reload", "1"), 1034: ("ShotMode", "2"),
              1035: ("Shift", "3"), 1036: ("RTurn", "5"), 1037: ("LTurn", "4")}


def started_game(test):
    game = Game.in_new_folder(test, with_package=False)
    with open(game.path("Brakmor.ini"), "wb") as f:
        f.write(b"[SETTING]\r\nAppInit=1\r\n")
    game.start()
    game.wait_title(r"Brakmor - .* - IDLE")
    return game


def open_dialog(game, command):
    game.command(command)
    wait_dialog(TITLE)


def press(button):
    probe("click", TITLE, button, check=True)
    wait_until(lambda: probe("exists", TITLE)[0] != 0, what="the dialog to close")


class AssignmentDialogs(GameTestCase):
    def test_keyboard_dialog_shows_the_codes_and_ok_keeps_the_typed_ones_at_exit(self):
        game = started_game(self)
        open_dialog(game, ID_KEYBOARD_SETTINGS)
        shown = {field: dialog_text(TITLE, field) for field in KEY_FIELDS}
        self.assertEqual(shown, {field: default for field, (_, default) in KEY_FIELDS.items()})
        probe("settext", TITLE, 1038, "38", check=True)  # forward on the up arrow
        probe("settext", TITLE, 1032, "", check=True)
        press(IDOK)

        open_dialog(game, ID_KEYBOARD_SETTINGS)
        self.assertEqual(dialog_text(TITLE, 1038), "38", "the new code is in effect at once")
        probe("settext", TITLE, 1039, "40", check=True)
        press(IDCANCEL)
        self.assertEqual(game.close(), 0)

        keyboard = read_ini(game.path("Brakmor.ini"))["KEYBOARD"]
        self.assertEqual(keyboard["Forward"], "38")
        self.assertEqual(keyboard["Atack"], "0", "an empty field gives 0")
        self.assertEqual(keyboard["Back"], "83", "Cancel kept the old code")

    def test_gamepad_dialog_shows_button_numbers_and_ok_keeps_masks_at_exit(self):
        game = started_game(self)
        open_dialog(game, ID_GAMEPAD_SETTINGS)
        shown = {field: dialog_text(TITLE, field) for field in PAD_FIELDS}
        self.assertEqual(shown, {field: default for field, (_, default) in PAD_FIELDS.items()})
        probe("settext", TITLE, 1033, "3", check=True)
        press(IDOK)
        self.assertEqual(game.close(), 0)

        setting = read_ini(game.path("Brakmor.ini"))["SETTING"]
        self.assertEqual(setting["Reload"], "8")
        self.assertEqual(setting["Atack"], "1")


if __name__ == "__main__":
    unittest.main()
