"""Two games in one room talk: a team line typed in Japanese reaches only the
speaker's team, a line to everybody reaches everybody, and once the host has
joined the guest's team the guest's team lines reach it. The chat lists are
read from both games; a screenshot of the display is kept at each step."""

import subprocess
import time
import unittest

from bkm_e2e import Game, GameTestCase, dialog_exists, probe, wait_dialog, wait_until

CHAT_INPUT = "チャット入力"
CHAT_TEXT = 1001
TANK_DIALOG = "自機設定"
ID_OWN_TANK = 40009
TANK_TEAM_FIELD = 1021
IDOK = 1
HOST, GUEST = "ホスト", "ゲスト"


def settings(name):
    return b"[SETTING]\r\nAppInit=1\r\nPlayerName=" + name.encode("cp932") + b"\r\n"


class ChatTwoGames(GameTestCase):
    def say(self, game, key, text):
        """Opens the chat input with T (team) or Y (everybody), types the text
        on the keyboard and sends it with Enter. xdotool types a character
        that the keyboard map lacks by mapping it to a spare key for a moment;
        with two games reading the keyboard one now and then misses such a
        character, so a line that did not arrive whole in the edit is typed
        again."""
        game.keys(key)
        chat_input = game.owned(CHAT_INPUT)
        wait_until(lambda: probe("visible", chat_input)[0] == 0, what="the chat input")
        for _ in range(4):
            subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)
            if self.settled_text(chat_input) == text:
                break
            probe("settext", chat_input, CHAT_TEXT, "", check=True)
        self.assertEqual(probe("text", chat_input, CHAT_TEXT)[1], text, "the line typed into the chat input")
        subprocess.run(["xdotool", "key", "Return"], check=True)
        wait_until(lambda: probe("visible", chat_input)[0] != 0, what="the chat input to close")

    @staticmethod
    def settled_text(chat_input):
        """The chat input's text once it is whole or has stopped changing (a
        loaded machine may still be taking the typed keys)."""
        last = [None]

        def settled():
            time.sleep(0.3)
            now = probe("text", chat_input, CHAT_TEXT)[1]
            done = now == last[0]
            last[0] = now
            return done
        wait_until(settled, what="the chat input's text to settle")
        return last[0]

    def test_team_lines_reach_the_team_only(self):
        host = Game.in_new_folder(self, name="host")
        guest = Game.in_new_folder(self, name="guest")
        for game, name in ((host, HOST), (guest, GUEST)):
            with open(game.path("Brakmor.ini"), "wb") as f:
                f.write(settings(name))
        Game.two_in_a_room(host, guest, "beta", GUEST)

        # The guest is in team 1, the host in team 0: the guest's team line
        # stays with the guest, who sees it once, from its own input.
        self.say(guest, "t", "チームだけに")
        wait_until(lambda: guest.chat_lines() == [f"{GUEST} : チームだけに"], what="the guest's team line")
        self.say(guest, "y", "皆さん、こんにちは")
        wait_until(lambda: host.chat_lines() == [f"{GUEST} : 皆さん、こんにちは"],
                   what="the guest's line to everybody at the host")
        self.say(host, "y", "よろしく")
        wait_until(lambda: guest.chat_lines()[-1:] == [f"{HOST} : よろしく"], what="the host's line at the guest")
        self.assertEqual(guest.chat_lines(), [f"{GUEST} : チームだけに", f"{GUEST} : 皆さん、こんにちは",
                                              f"{HOST} : よろしく"])
        self.assertEqual(host.chat_lines(), [f"{GUEST} : 皆さん、こんにちは", f"{HOST} : よろしく"])
        host.screenshot("chat-1-team-and-everybody")

        # The host joins team 1; now the guest's team line reaches it.
        host.command(ID_OWN_TANK)
        wait_dialog(TANK_DIALOG)
        probe("choose", TANK_DIALOG, TANK_TEAM_FIELD, 1, check=True)
        probe("click", TANK_DIALOG, IDOK, check=True)
        wait_until(lambda: not dialog_exists(TANK_DIALOG), what="the own tank dialog to close")
        self.say(guest, "t", "同じチームへ")
        wait_until(lambda: host.chat_lines()[-1:] == [f"{GUEST} : 同じチームへ"], what="the team line at the host")
        self.assertNotIn(f"{GUEST} : チームだけに", host.chat_lines())
        host.screenshot("chat-2-same-team")

        self.assertEqual(guest.close(), 0)
        self.assertEqual(host.close(), 0)


if __name__ == "__main__":
    unittest.main()
