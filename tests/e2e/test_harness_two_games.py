"""Two games on one display, told apart."""
import unittest
from bkm_e2e import Game, GameTestCase, write_map


class TwoGames(GameTestCase):
    def test_two_games_each_keep_their_own_window(self):
        first = Game.in_new_folder(self, with_package=False, name="first")
        second = Game.in_new_folder(self, with_package=False, name="second")
        for game, name in ((first, "north"), (second, "south")):
            write_map(game.path("beta.mpd"), name, 800, 800)
            with open(game.path("Brakmor.ini"), "wb") as f:
                f.write(b"[SETTING]\r\nAppInit=1\r\n")
        first.start()
        first.wait_title(r"Brakmor - north - IDLE")
        second.start()
        self.assertEqual(second.wait_title(r"Brakmor - .* - IDLE"), "Brakmor - south - IDLE")
        self.assertNotEqual(first.window_id(), second.window_id())
        self.assertEqual(first.close(), 0)
        self.assertEqual(second.title(), "Brakmor - south - IDLE")
        self.assertEqual(second.close(), 0)


if __name__ == "__main__":
    unittest.main()
