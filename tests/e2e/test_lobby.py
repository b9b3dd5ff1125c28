"""Two games and a real bkm-lobby on loopback: the host registers its room
with the lobby, the other game opens the lobby, sees the room with its
comment, enters it with its password, and the two play."""

import re
import unittest

from bkm_e2e import Game, GameTestCase, LobbyServer, LOBBY_SERVER, dialog_text, list_rows, probe, wait_dialog, wait_until

ROOM_DIALOG = "部屋作成/部屋設定"
LOBBY = "ロビー"
IDOK = 1
ID_LOBBY, ID_END_BATTLE, ID_START_BATTLE, ID_ROOM_CREATE, ID_LOBBY_REGISTER = 40001, 40004, 40005, 40015, 40018
ROOM_NAME, ROOM_PASSWORD, ROOM_COMMENT = 1017, 1018, 1019
LOBBY_ROOMS, LOBBY_PASSWORD, LOBBY_ENTER, LOBBY_INFO = 1102, 1103, 1104, 1105


def started_game(test, name):
    game = Game.in_new_folder(test, name=name)
    with open(game.path("Brakmor.ini"), "wb") as f:
        f.write(("[SETTING]\r\nAppInit=1\r\nMap=beta.mpd\r\nLobbyHost=127.0.0.1\r\n"
                 f"PlayerName={name}\r\n").encode("cp932"))
    game.start()
    game.wait_title(r"Brakmor - beta - IDLE")
    return game


class LobbyScenario(GameTestCase):
    def setUp(self):
        super().setUp()
        self.assertTrue(LOBBY_SERVER, "BKM_LOBBY_SERVER names no lobby server")

    def test_a_room_registered_in_the_lobby_is_found_entered_and_played(self):
        lobby = LobbyServer(self)
        host = started_game(self, "host")
        guest = started_game(self, "guest")

        # The host creates its room and registers it; the lobby connects
        # back to its port 4913 before it accepts.
        # Commands go to each game's own window: the two lie on top of each other.
        host.command(ID_ROOM_CREATE)
        wait_dialog(ROOM_DIALOG)
        probe("settext", ROOM_DIALOG, ROOM_NAME, "砂漠の部屋", check=True)
        probe("settext", ROOM_DIALOG, ROOM_COMMENT, "初心者歓迎", check=True)
        probe("settext", ROOM_DIALOG, ROOM_PASSWORD, "tank", check=True)
        probe("click", ROOM_DIALOG, IDOK, check=True)
        host.wait_title(r"Brakmor - beta - Starting\.\.\.")
        host.command(ID_LOBBY_REGISTER)
        rooms = wait_until(lambda: lobby.rooms(), what="the room in the lobby's list")
        self.assertEqual(rooms[0]["name"], "砂漠の部屋")
        self.assertEqual(rooms[0]["state"], "before battle")
        self.assertTrue(rooms[0]["locked"])

        # The guest opens the lobby: the room, its creator and its key mark.
        guest.command(ID_LOBBY)
        rows = wait_until(lambda: list_rows(LOBBY, LOBBY_ROOMS), what="the lobby's room list")
        self.assertEqual(rows, [["砂漠の部屋", "host", "0", "1/10", "開始前", "○"]])
        guest.screenshot("lobby-room-list")
        probe("select", LOBBY, LOBBY_ROOMS, 0, check=True)
        # (The probe's console turns each line break into CR LF.)
        info = lambda: (dialog_text(LOBBY, LOBBY_INFO) or "").replace("\r", "")
        wait_until(lambda: info() == "[COMMENT]\n初心者歓迎", what=f"the room's comment (last: {info()!r})")

        # The password typed for the locked room lets the guest in.
        probe("settext", LOBBY, LOBBY_PASSWORD, "tank", check=True)
        probe("click", LOBBY, LOBBY_ENTER, check=True)
        wait_until(lambda: re.search(r"entry .*\"guest\" room \d+ allowed", lobby.log_text()),
                   what="the lobby to allow the entry")

        # The lobby's answer takes the guest into the host's room, and the
        # host's room reports its second player to the lobby.
        guest.wait_title(r"Brakmor - beta - Starting\.\.\.")
        wait_until(lambda: lobby.rooms()[0]["players"] == 2, what="two players in the lobby's list")

        # They play: the host starts, both count down into the battle, which
        # the lobby lists as in battle; the host ends it and both see the result.
        host.command(ID_START_BATTLE)
        host.wait_title(r"Brakmor - beta - Running")
        guest.wait_title(r"Brakmor - beta - Running")
        wait_until(lambda: lobby.rooms()[0]["state"] == "in battle", what="the room in battle in the lobby's list")
        host.command(ID_END_BATTLE)
        host.wait_title(r"Brakmor - beta - Game result")
        guest.wait_title(r"Brakmor - beta - Game result")
        wait_until(lambda: lobby.rooms()[0]["state"] == "result", what="the room's result in the lobby's list")
        guest.screenshot("lobby-guest-result")
        self.assertEqual(guest.close(), 0)
        self.assertEqual(host.close(), 0)
        wait_until(lambda: lobby.rooms() == [], what="the room to leave the lobby with its host")


if __name__ == "__main__":
    unittest.main()
