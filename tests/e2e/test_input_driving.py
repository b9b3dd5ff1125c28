"""Driving in a lone battle with real key events: the forward key moves the
own tank (the view, which follows it, scrolls), the fire key puts a shell on
the field."""

import os
import subprocess
import time
import unittest

from bkm_e2e import ARTIFACTS, PATIENCE, Game, GameTestCase, probe, wait_dialog, wait_until, write_map

ROOM_DIALOG = "部屋作成/部屋設定"
CONFIRM = "確認"
IDOK, IDYES = 1, 6
# A part of the 480 × 360 view, measured from the main window's X window: it
# stays inside the view whatever the height of the menu bar above it.
VIEW_PART = (20, 50, 440, 280)  # left, top, width, height
VIEW_PART_PIXELS = VIEW_PART[2] * VIEW_PART[3]
SHELL_PIXELS = 5 * 5

# A wide open field whose one camp lies in the middle, far from every edge:
# the tank starts in the camp's area with nothing in its way.
TEAM_AREA, TEAM_BASE = 5, 6
OPEN_FIELD = [(TEAM_AREA, 1, 10 | 0x8000, 0, 0, 1300, 1300, 1700, 1700),
              (TEAM_BASE, 80, 9, 0, 0, 1699, 1699, 1763, 1763)]


def view_part(game, name):
    """A screenshot of part of the battlefield view, kept in the artifacts folder."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", game.window_id()],
                         check=True, capture_output=True, text=True).stdout
    at = dict(line.split("=", 1) for line in out.split() if "=" in line)
    left, top, width, height = VIEW_PART
    os.makedirs(ARTIFACTS, exist_ok=True)
    path = os.path.join(ARTIFACTS, name + ".png")
    subprocess.run(["import", "-window", "root", "-crop",
                    f"{width}x{height}+{int(at['X']) + left}+{int(at['Y']) + top}", "+repage", path],
                   check=True, capture_output=True)
    return path


def differing_pixels(a, b):
    result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    return int(float(result.stderr.split()[0]))


def still_view(game, name):
    """A view part once two shots 0.3 s apart agree: the field has come to
    rest (a loaded machine may still be drawing the last frames of a move)."""
    path = view_part(game, name)

    def at_rest():
        time.sleep(0.3)
        later = view_part(game, name + "-later")
        same = differing_pixels(path, later) == 0
        os.replace(later, path)
        return same
    wait_until(at_rest, what=f"the view to come to rest ({name})")
    return path


def lone_battle(test):
    game = Game.in_new_folder(test, name="driver")
    write_map(game.path("field.mpd"), "field", 3000, 3000, OPEN_FIELD)
    with open(game.path("Brakmor.ini"), "wb") as f:
        f.write(b"[SETTING]\r\nAppInit=1\r\nMap=field.mpd\r\n")
    game.start()
    game.wait_title(r"Brakmor - field - IDLE")
    game.keys("ctrl+F7")
    wait_dialog(ROOM_DIALOG)
    probe("click", ROOM_DIALOG, IDOK, check=True)
    game.wait_title(r"Brakmor - field - Starting\.\.\.")
    game.keys("F5")
    wait_dialog(CONFIRM)  # nobody else is in the room
    probe("click", CONFIRM, IDYES, check=True)
    game.wait_title(r"Brakmor - field - Running", timeout=15)
    time.sleep(0.5)  # a few frames of the running battle
    return game


class LoneBattle(GameTestCase):
    def test_forward_key_scrolls_the_view_and_the_fire_key_puts_a_shell_on_the_field(self):
        game = lone_battle(self)
        # Without a key the field comes to rest and stays so.
        parked = still_view(game, "driving-1-parked")
        time.sleep(0.3)
        self.assertEqual(differing_pixels(parked, view_part(game, "driving-2-still-parked")), 0,
                         "without a key nothing on the field moves")

        game.hold("w", 0.6)
        driven = still_view(game, "driving-3-driven")
        self.assertGreater(differing_pixels(parked, driven), VIEW_PART_PIXELS // 10,
                           "holding the forward key scrolled the view")
        time.sleep(0.3)
        stopped = view_part(game, "driving-4-stopped")
        self.assertEqual(differing_pixels(driven, stopped), 0, "the tank stopped when the key came up")

        # The shell flies for a moment: the frames right after the key show it.
        game.keys("Return")
        changes, deadline = [], time.monotonic() + 2 * PATIENCE
        while not any(changes) and time.monotonic() < deadline:
            changes.append(differing_pixels(stopped, view_part(game, f"driving-5-shell-{len(changes)}")))
        self.assertTrue(any(0 < n <= 4 * SHELL_PIXELS for n in changes),
                        f"a shell and nothing else changed the view: {changes}")
        game.screenshot("driving-6-screen")
        self.assertEqual(game.close(), 0)


if __name__ == "__main__":
    unittest.main()
