"""A host's room from the game menu: the room dialog opens the room on TCP
4913, the start command's confirmation, the count down in the title, the
battle's end and leaving the room; which accelerators act in which state."""

import socket
import time
import unittest

from bkm_e2e import Game, GameTestCase, dialog_exists, dialog_text, probe, wait_dialog, wait_until, watch_titles

ROOM_DIALOG = "部屋作成/部屋設定"
GAME_DIALOG = "ｹﾞｰﾑの設定"
ENTRY_DIALOG = "直接入室"
TANK_DIALOG = "自機設定"
CONFIRM = "確認"
ALONE_TEXT = ("他の参加プレイヤーがいません。\n一人で出撃しますか？\nゲームを終了させるには、\n"
              "ゲームメニューからゲームの終了を選択して下さい。")
IDOK, IDCANCEL, IDYES, IDNO = 1, 2, 6, 7
MESSAGE_TEXT = 65535  # the static text of a message box
ROOM_PORT = 4913
QUIET = 0.8  # how long a key that does nothing is given to show an effect


def press(game, *keys):
    game.keys(*keys)


def listening():
    try:
        socket.create_connection(("127.0.0.1", ROOM_PORT), timeout=2).close()
        return True
    except OSError:
        return False


def started_game(test):
    game = Game.in_new_folder(test)
    with open(game.path("Brakmor.ini"), "wb") as f:
        f.write(b"[SETTING]\r\nAppInit=1\r\nMap=beta.mpd\r\n")
    game.start()
    game.wait_title(r"Brakmor - beta - IDLE")
    return game


def create_room(game):
    press(game, "ctrl+F7")
    wait_dialog(ROOM_DIALOG)
    probe("settext", ROOM_DIALOG, 1017, "砂漠の部屋", check=True)
    probe("click", ROOM_DIALOG, IDOK, check=True)
    game.wait_title(r"Brakmor - beta - Starting\.\.\.")


def close_dialog(title, button=IDCANCEL):
    probe("click", title, button, check=True)
    wait_until(lambda: not dialog_exists(title), what=f"{title!r} to close")


class HostRoom(GameTestCase):
    def assert_no_effect(self, game, keys, title):
        press(game, keys)
        time.sleep(QUIET)
        self.assertEqual(game.title(), title, keys)
        for dialog in (CONFIRM, ROOM_DIALOG, GAME_DIALOG, ENTRY_DIALOG, TANK_DIALOG):
            self.assertFalse(dialog_exists(dialog), f"{keys} opened {dialog}")

    def test_a_room_counts_down_runs_ends_and_is_left(self):
        game = started_game(self)
        self.assert_no_effect(game, "F5", "Brakmor - beta - IDLE")
        self.assert_no_effect(game, "F12", "Brakmor - beta - IDLE")
        self.assertFalse(listening())

        create_room(game)
        self.assertTrue(listening(), "the room listens on TCP 4913")
        self.assert_no_effect(game, "F12", "Brakmor - beta - Starting...")

        press(game, "F5")
        wait_dialog(CONFIRM)
        self.assertEqual(dialog_text(CONFIRM, MESSAGE_TEXT).replace("\r\n", "\n"), ALONE_TEXT)

        # Each count, in order, as the title shows it, and when it came, seen
        # from before the Yes; leave is disabled during the count.
        def answer_then_leave_at_two(_, __, title):
            if title.endswith("Starting..."):
                probe("click", CONFIRM, IDYES, check=True)
            if title.endswith("Count down 2..."):
                press(game, "ctrl+F12")
        seen = watch_titles([game.window()], "Brakmor - beta - Running", timeout=10,
                            on_change=answer_then_leave_at_two)[1:]
        self.assertEqual(seen[0][2] if seen else None, "Brakmor - beta - Count down 3...")
        titles = [t for _, _, t in seen]
        self.assertEqual(titles, ["Brakmor - beta - Count down 3...", "Brakmor - beta - Count down 2...",
                                  "Brakmor - beta - Count down 1...", "Brakmor - beta - Running"])
        gaps = [b - a for (a, _, _), (b, _, _) in zip(seen, seen[1:])]
        for gap in gaps:
            self.assertGreater(gap, 0.5, f"counts came {gaps} s apart")
            self.assertLess(gap, 2.5, f"counts came {gaps} s apart")
        self.assertTrue(listening(), "Ctrl+F12 during the count down left the room")

        self.assert_no_effect(game, "F5", "Brakmor - beta - Running")
        press(game, "shift+F5")
        game.wait_title(r"Brakmor - beta - Game result")

        press(game, "ctrl+F12")
        game.wait_title(r"Brakmor - beta - IDLE")
        self.assertFalse(listening(), "leaving closed the listening socket")
        self.assertEqual(game.close(), 0)

    def test_no_at_the_confirmation_keeps_the_room_waiting(self):
        game = started_game(self)
        create_room(game)
        press(game, "F5")
        wait_dialog(CONFIRM)
        probe("click", CONFIRM, IDNO, check=True)
        wait_until(lambda: not dialog_exists(CONFIRM), what="the question to close")
        time.sleep(1.5)
        self.assertEqual(game.title(), "Brakmor - beta - Starting...")
        # A later start is asked again, and closing during the count down
        # still leaves the room and ends the program.
        press(game, "F5")
        wait_dialog(CONFIRM)
        probe("click", CONFIRM, IDYES, check=True)
        game.wait_title(r"Brakmor - beta - Count down \d\.\.\.")
        self.assertEqual(game.close(), 0)
        self.assertFalse(listening())

    def test_each_state_lets_through_exactly_its_commands_keys(self):
        """The room commands with a visible effect, by their accelerators."""
        game = started_game(self)
        opens = {"shift+F7": GAME_DIALOG, "ctrl+F7": ROOM_DIALOG, "shift+F6": ENTRY_DIALOG, "F9": TANK_DIALOG}

        def check(state_title, enabled):
            for keys, dialog in opens.items():
                press(game, keys)
                if keys in enabled:
                    wait_dialog(dialog)
                    # The own tank dialog has only OK, which changes nothing here.
                    close_dialog(dialog, IDOK if dialog == TANK_DIALOG else IDCANCEL)
                else:
                    time.sleep(QUIET)
                    self.assertFalse(dialog_exists(dialog), f"{keys} opened {dialog} in {state_title}")
                self.assertEqual(game.title(), state_title)

        check("Brakmor - beta - IDLE", {"shift+F7", "ctrl+F7", "shift+F6"})
        self.assert_no_effect(game, "shift+F5", "Brakmor - beta - IDLE")
        self.assert_no_effect(game, "ctrl+F12", "Brakmor - beta - IDLE")

        create_room(game)
        check("Brakmor - beta - Starting...", {"shift+F7", "ctrl+F7", "F9"})
        self.assert_no_effect(game, "shift+F5", "Brakmor - beta - Starting...")

        press(game, "F5")
        wait_dialog(CONFIRM)
        probe("click", CONFIRM, IDYES, check=True)
        game.wait_title(r"Brakmor - beta - Running", timeout=10)
        check("Brakmor - beta - Running", set())

        press(game, "shift+F5")
        game.wait_title(r"Brakmor - beta - Game result")
        check("Brakmor - beta - Game result", {"shift+F7", "ctrl+F7", "F9"})
        self.assert_no_effect(game, "shift+F5", "Brakmor - beta - Game result")
        self.assert_no_effect(game, "F12", "Brakmor - beta - Game result")
        self.assertEqual(game.close(), 0)


if __name__ == "__main__":
    unittest.main()
