"""The battlefield as a player sees it: the count-down screen and a lone battle
on the default map, read back from the screen and kept as pictures."""

import unittest

from bkm_e2e import Game, GameTestCase, wait_until

VIEW = (0, 0, 480, 360)      # the battlefield view of the client area
PANEL = (480, 0, 760, 360)   # the panel at its right: the players and the status lines


def darkened(pixel):
    """Behind the cone every colour byte is AND-ed with 0xAA."""
    return all(c & 0x55 == 0 for c in pixel)


def share(pixels, test):
    pixels = list(pixels)
    return sum(1 for p in pixels if test(p)) / len(pixels)


def count_down_shown(game):
    """Two captures in a row that agree, the first taken while the title
    counts down (a change of count or state between them shows), or None: the window has drawn the count (a loaded machine may
    still show the frame before it). The count down lasts 3 s; a game
    already running fails at once."""
    title = game.title() or ""
    if not title.startswith("Brakmor - beta - Count down"):
        if title.endswith("Running"):
            raise AssertionError("the battle runs before a capture of the count down settled")
        return None
    first = game.capture("scene-1-count-down")
    second = game.capture("scene-1-count-down")
    return second if first.rows == second.rows else None


class Scene(GameTestCase):
    def test_count_down_screen_then_the_battlefield_with_its_cone(self):
        game = Game.in_new_folder(self, name="scene")
        with open(game.path("Brakmor.ini"), "wb") as f:
            f.write(b"[SETTING]\r\nAppInit=1\r\n")
        game.start()
        game.wait_title(r"Brakmor - beta - IDLE")
        game.start_lone_battle("beta")

        count_down = wait_until(lambda: count_down_shown(game), what="a settled capture during the count down")
        self.assertEqual((count_down.width, count_down.height), (760, 360))
        view = list(count_down.pixels(*VIEW))
        self.assertGreater(share(view, lambda p: p == (0, 0, 0)), 0.95, "the count down is shown on black")
        text = [p for p in count_down.pixels(140, 150, 340, 210) if min(p) > 200]
        self.assertGreater(len(text), 50, "the count-down text stands white in the middle")

        game.wait_title(r"Brakmor - beta - Running", timeout=10)
        battle = game.settled_capture("scene-2-lone-battle")
        view = list(battle.pixels(*VIEW))
        behind = share(view, darkened)
        # The cone ahead of the barrel is 140 of 360 degrees: most of the view
        # lies behind it, and what lies inside keeps its own colours.
        self.assertGreater(behind, 0.3, "the part behind the cone is darkened")
        self.assertLess(behind, 0.95, "the cone ahead of the barrel is not darkened")
        self.assertLess(share(view, lambda p: p == (0, 0, 0)), 0.2, "the map is drawn")
        # The panel lists the host alone, with its team's red mark, and the
        # tank's hit points and ammunition at its bottom.
        self.assertEqual(battle.rows[13][493], (248, 0, 0), "the host's team mark")
        white = lambda p: p == (255, 255, 255)
        self.assertGreater(sum(map(white, battle.pixels(506, 5, 759, 21))), 30, "the host's row")
        self.assertEqual(sum(map(white, battle.pixels(506, 21, 759, 37))), 0, "no second row")
        for top in (323, 339):
            self.assertGreater(sum(map(white, battle.pixels(485, top, 759, top + 16))), 30, "the status lines")
        self.assertEqual(game.close(), 0)


if __name__ == "__main__":
    unittest.main()
