"""The real game hosts a room made from the menu; a native peer connects to it."""

import socket
import struct
import time
import unittest

from bkm_e2e import PATIENCE, Game, GameTestCase, probe, wait_dialog, wait_until

ROOM_DIALOG_TITLE = "部屋作成/部屋設定"
ID_ROOM_CREATE = 40015
ROOM_PORT = 4913


def connect(port=ROOM_PORT, timeout=10.0):
    """A TCP connection to the room, retried while the host is not yet listening."""
    def attempt():
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=2)
        except OSError:
            return None
    return wait_until(attempt, timeout, what=f"a listening socket on port {port}")


def receive_exactly(sock, count, timeout=10.0):
    sock.settimeout(timeout * PATIENCE)
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            break
        data += chunk
    return data


def frame(player_id, kind, body=b""):
    """A frame as the room protocol has it, built here independently of the game's code."""
    head = struct.pack("<HHH", player_id, kind, len(body)) + body
    return head + struct.pack("<I", sum(head) & 0xFFFFFFFF)


def create_room(game):
    game.command(ID_ROOM_CREATE)
    wait_dialog(ROOM_DIALOG_TITLE)
    probe("click", ROOM_DIALOG_TITLE, 1, check=True)
    game.wait_title(r"Brakmor - .* - Starting\.\.\.")


class RoomHost(GameTestCase):
    def test_first_frame_of_every_connection_is_the_version(self):
        game = Game.in_new_folder(self, with_package=False)
        with open(game.path("Brakmor.ini"), "wb") as f:
            f.write(b"[SETTING]\r\nAppInit=1\r\nPlayerName=host\r\n")
        game.start()
        game.wait_title(r"Brakmor - .* - IDLE")
        create_room(game)

        expected = frame(0xFFFF, 18, bytes([1, 0, 0, 4]))
        self.assertEqual(expected.hex(), "ffff1200040001000004" + "19020000")
        first, second = connect(), connect()
        try:
            self.assertEqual(receive_exactly(first, 14), expected)
            self.assertEqual(receive_exactly(second, 14), expected)
            # Before the client says who it is, only the host's keep-alive
            # comes, once a second.
            keepalive = frame(0xFFFF, 10)
            self.assertEqual(receive_exactly(first, 2 * len(keepalive), timeout=3), 2 * keepalive)
        finally:
            first.close()
            second.close()
        self.assertEqual(game.close(), 0)


if __name__ == "__main__":
    unittest.main()
