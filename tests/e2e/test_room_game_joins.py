"""The real game joins a room by direct entry; the native test peer hosts it:
the entry exchange, the settings request of a host that sends none, the
settings, map and list (with a view size no window can have), the battle as
the host runs it, the game's own controls, and the lost host."""

import struct
import time
import unittest

from bkm_e2e import Game, GameTestCase, Peer, dialog_exists, dialog_text, probe, wait_dialog, wait_until
from room_protocol import *

ROOM_PORT = 4913
LOST_TITLE, LOST_TEXT = "切断", "サーバーとの接続が切断されました。"
ERROR_TITLE = "エラー"
VERSION_TEXT = "接続先のソフトとバージョンが異なります。"
MESSAGE_TEXT = 65535
IDOK = 1
PANEL_WIDTH = 280


def peer_hosting(test):
    peer = Peer(test)
    peer.ok(f"listen {ROOM_PORT}")
    return peer


def joining_game(test, name="guest"):
    game = Game.in_new_folder(test, name=name)
    with open(game.path("Brakmor.ini"), "wb") as f:
        f.write(b"[SETTING]\r\nAppInit=1\r\nMap=beta.mpd\r\n")
    game.start()
    game.wait_title(r"Brakmor - beta - IDLE")
    return game


def send_map(peer, player_id, view=(480, 360)):
    peer.send(player_id, CK_GAMESETTING, game_setting("peerland", 900, 700, 1, view=view, comm=40))
    peer.send(player_id, CK_GAME_OBJECT, game_object(0, 0, 300, 300, 340, 340))
    peer.send(player_id, CK_GAMESETTING_END)


class GameJoinsPeerHost(GameTestCase):
    def test_entry_settings_battle_and_a_lost_host(self):
        peer = peer_hosting(self)
        game = joining_game(self)
        game.direct_entry("127.0.0.1", "guest", "pw")
        peer.ok("accept 10000")
        peer.send(NO_PLAYER, CK_VERSION, VERSION)
        player_id, body = peer.expect(CK_SEND_NAME)
        self.assertEqual((player_id, read_send_name(body)), (0, ("guest", "pw")))

        # A host that sends no settings is asked every 5 to 6 seconds (its
        # keep-alives tell the game it is still there).
        peer.send(0, CK_KEEPALIVE)
        peer.expect(CK_REQ_GAMESETTING, timeout=8)
        first = time.monotonic()
        peer.send(0, CK_KEEPALIVE)
        peer.expect(CK_REQ_GAMESETTING, timeout=8)
        self.assertTrue(4.8 < time.monotonic() - first < 6.6, f"asked again after {time.monotonic() - first:.1f} s")

        # A view size no window can have is held to what one can; a usual one
        # lays the window out as sent.
        send_map(peer, 2, view=(65535, 65535))
        game.wait_title(r"Brakmor - peerland - Starting\.\.\.")
        picture = game.capture("game-joins-large-view")
        self.assertLessEqual(picture.width, 1920 + PANEL_WIDTH)
        self.assertLessEqual(picture.height, 1440)
        send_map(peer, 2, view=(640, 400))
        wait_until(lambda: (p := game.capture("game-joins-view")).width == 640 + PANEL_WIDTH and p.height == 400,
                   what="the window laid out for 640 x 400")
        send_map(peer, 2)
        peer.send(0, CK_PLAYER_LIST, player_list([(0, 0, "peerhost", 0), (2, 2, "guest", 0)]))
        self.assertEqual(peer.count(CK_REQ_GAMESETTING, 6.5), 0, "a client with its id asks no more")

        # The battle as a host runs it.
        peer.send(0, CK_GAME_RESET)
        tanks = [tank(0, 600, 300, 180), tank(2, 300, 400, 0)]
        peer.send(0, CK_GAME_STATE, game_state(tanks), divided=True)
        for n in (3, 2, 1):
            peer.send(0, CK_COUNTDOWN, count(n))
            game.wait_title(rf"Brakmor - peerland - Count down {n}\.\.\.")
        peer.send(0, CK_COUNTDOWN, count(7))  # no count: ignored
        time.sleep(0.3)
        self.assertEqual(game.title(), "Brakmor - peerland - Count down 1...")
        peer.send(0, CK_COUNTDOWN, count(0))
        game.wait_title(r"Brakmor - peerland - Running")
        for step in range(25):
            tanks = [tank(0, 600, 300, 180), tank(2, 300 + 4 * step, 400, 0)]
            peer.send(0, CK_GAME_STATE, game_state(tanks), divided=True)
            time.sleep(0.04)
        game.capture("game-joins-running")

        # The game's own forward key goes to the host with the game's id.
        game.keys("w")
        player_id, body = peer.expect(CK_CONTROL)
        self.assertEqual((player_id, struct.unpack("<I", body)[0] & FORWARD), (2, FORWARD))

        peer.send(0, CK_GAME_END)
        game.wait_title(r"Brakmor - peerland - Game result")
        peer.ok("close")
        wait_dialog(LOST_TITLE)
        self.assertEqual(dialog_text(LOST_TITLE, MESSAGE_TEXT), LOST_TEXT)
        game.wait_title(r"Brakmor - peerland - IDLE")
        probe("click", LOST_TITLE, IDOK, check=True)
        wait_until(lambda: not dialog_exists(LOST_TITLE), what="the box to close")
        self.assertEqual(game.close(), 0)

    def test_a_host_that_falls_silent_is_left_after_ten_seconds(self):
        peer = peer_hosting(self)
        game = joining_game(self)
        game.direct_entry("127.0.0.1", "guest")
        peer.ok("accept 10000")
        peer.send(NO_PLAYER, CK_VERSION, VERSION)
        peer.expect(CK_SEND_NAME)
        send_map(peer, 2)
        heard = time.monotonic()
        # Its machine stops: nothing more comes, and its connection stays.
        wait_dialog(LOST_TITLE, timeout=20)
        self.assertGreaterEqual(time.monotonic() - heard, 9.5)
        self.assertEqual(dialog_text(LOST_TITLE, MESSAGE_TEXT), LOST_TEXT)
        game.wait_title(r"Brakmor - peerland - IDLE")
        probe("click", LOST_TITLE, IDOK, check=True)
        wait_until(lambda: not dialog_exists(LOST_TITLE), what="the box to close")
        self.assertEqual(game.close(), 0)

    def test_a_host_of_another_version_gets_the_version_message(self):
        peer = peer_hosting(self)
        game = joining_game(self)
        game.direct_entry("127.0.0.1", "guest")
        peer.ok("accept 10000")
        peer.send(NO_PLAYER, CK_VERSION, bytes([1, 0, 0, 5]))
        self.assertTrue(peer.closed(), "the game closes its connection")
        wait_dialog(ERROR_TITLE)
        self.assertTrue(dialog_text(ERROR_TITLE, MESSAGE_TEXT).startswith(VERSION_TEXT))
        probe("click", ERROR_TITLE, IDOK, check=True)
        wait_until(lambda: not dialog_exists(ERROR_TITLE), what="the box to close")
        # The room is left as it was until the player leaves it.
        self.assertEqual(game.title(), "Brakmor - beta - Starting...")
        game.keys("ctrl+F12")
        game.wait_title(r"Brakmor - beta - IDLE")
        self.assertEqual(game.close(), 0)


if __name__ == "__main__":
    unittest.main()
