"""The real game hosts a room; the native test peer joins it as a client:
the entry password, the settings transfer and the list, keep-alive, settings
requests, and the battle's frames in their order."""

import time
import unittest

from bkm_e2e import Game, GameTestCase, Peer, write_map
import struct

from room_protocol import *

ROOM_PORT = 4913
OBSTACLE, DESTRUCTIBLE = 0, 1
MAP_OBJECTS = [(OBSTACLE, 0, 0, 0, 255, 0, 0, 40, 40), (DESTRUCTIBLE, 5, 2, 0, 255, 200, 200, 240, 240)]


def peer_connected(test):
    peer = Peer(test)
    peer.ok(f"connect 127.0.0.1 {ROOM_PORT} 5000")
    return peer


class PeerJoinsGameHost(GameTestCase):
    def test_entry_settings_upkeep_and_a_battle(self):
        game = Game.in_new_folder(self, name="host")
        write_map(game.path("field.mpd"), "field", 1600, 1200, MAP_OBJECTS)
        with open(game.path("Brakmor.ini"), "wb") as f:
            f.write(b"[SETTING]\r\nAppInit=1\r\nMap=field.mpd\r\nPlayerName=host\r\nHP=3\r\nSpeed=9\r\n")
        game.start()
        game.wait_title(r"Brakmor - field - IDLE")
        game.create_room("field", password="sesame")

        # A wrong password closes that connection and nothing else.
        intruder = peer_connected(self)
        self.assertEqual(intruder.expect(CK_VERSION), (NO_PLAYER, VERSION))
        intruder.send(0, CK_SEND_NAME, send_name("mallory", "sesam"))
        self.assertTrue(intruder.closed(), "a wrong password closes the connection")

        peer = peer_connected(self)
        self.assertEqual(peer.expect(CK_VERSION), (NO_PLAYER, VERSION))
        peer.send(0, CK_SEND_NAME, send_name("peer", "sesame"))
        player_id, body = peer.expect(CK_GAMESETTING)
        self.assertEqual(player_id, 1, "the settings' header names the new player")
        setting = read_game_setting(body)
        self.assertEqual((setting["map"], setting["width"], setting["height"]), ("field", 1600, 1200))
        self.assertEqual((setting["hp"], setting["speed"], setting["comm"], setting["view"]), (3, 9, 40, (480, 360)))
        objects = [peer.expect(CK_GAME_OBJECT)[1] for _ in MAP_OBJECTS]
        self.assertEqual([o[:4] for o in objects], [bytes([0, 0, 0, 0x80]), bytes([1, 0, 0, 0x80])])
        peer.expect(CK_GAMESETTING_END)
        self.assertEqual(read_player_list(peer.expect(CK_PLAYER_LIST)[1]), [(0, 0, "host", 0), (1, 1, "peer", 0)])
        self.assertEqual(game.title(), "Brakmor - field - Starting...")

        # Once a second outside a battle; the settings again on request.
        keepalives = peer.count(CK_KEEPALIVE, 3.2)
        self.assertIn(keepalives, (3, 4), "keep-alive once a second")
        peer.send(1, CK_REQ_GAMESETTING)
        self.assertEqual(peer.expect(CK_GAMESETTING)[0], 1)
        peer.expect(CK_GAMESETTING_END)

        # The start: the list, the reset, a game state, then the count.
        game.keys("F5")
        peer.expect(CK_PLAYER_LIST)
        peer.expect(CK_GAME_RESET)
        tanks = read_game_state(peer.expect(CK_GAME_STATE)[1])
        self.assertEqual(sorted(tanks), [0, 1])
        self.assertEqual(tanks[1]["hp"], 3)
        counts = [struct.unpack("<i", peer.expect(CK_COUNTDOWN, 3)[1])[0] for _ in range(4)]
        self.assertEqual(counts, [3, 2, 1, 0])
        game.wait_title(r"Brakmor - field - Running")

        # Game states every tick; the peer's control moves its tank.
        start = read_game_state(peer.expect(CK_GAME_STATE)[1])[1]
        peer.send(1, CK_CONTROL, control(FORWARD))
        peer.send(0, CK_CONTROL, control(FORWARD))  # the host's id: changes nothing
        deadline = time.monotonic() + 5
        while True:
            tanks = read_game_state(peer.expect(CK_GAME_STATE)[1])
            if tanks[1]["controls"] == FORWARD and (tanks[1]["x"], tanks[1]["y"]) != (start["x"], start["y"]):
                break
            self.assertLess(time.monotonic(), deadline, "the peer's tank never moved")
        self.assertEqual(tanks[0]["controls"], 0)
        self.assertEqual(peer.count(CK_KEEPALIVE, 1.5), 0, "no keep-alive while the battle runs")

        # The host ends the battle: the final state, then the end.
        game.keys("shift+F5")
        seen = peer.until(CK_GAME_END)
        states = [body for kind, _, body in seen if kind == CK_GAME_STATE | WHOLE]
        self.assertEqual({t["rank"] for t in read_game_state(states[-1]).values()}, {1})
        game.wait_title(r"Brakmor - field - Game result")
        self.assertEqual(game.close(), 0)
        self.assertTrue(peer.closed(), "closing the game closes the room")


if __name__ == "__main__":
    unittest.main()
