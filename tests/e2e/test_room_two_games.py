"""Two real games on one display, each in its own folder: one hosts, the
other joins by direct entry to 127.0.0.1. The panel of each lists both
players. Both count down, the joining game's keys move its tank on the
host's screen, the host's shell destroys it (one hit point each) and both
reach the result, whose window shows the ranks and the hit. Screenshots of
both windows are kept."""

import math
import sys
import time
import unittest

from bkm_e2e import Game, GameTestCase, probe, wait_until, watch_titles, write_map

TEAM_AREA, TEAM_BASE = 5, 6
# Two camps a little apart on a field smaller than the view: each team
# starts in the area of its base, within a shell's range of the other.
DUEL = [(TEAM_AREA, 1, 10 | 0x8000, 0, 255, 100, 110, 160, 190),
        (TEAM_AREA, 1, 10 | 0x8000, 0, 255, 240, 110, 300, 190),
        (TEAM_BASE, 99, 9, 0, 255, 100, 110, 108, 118),
        (TEAM_BASE, 99, 9, 0, 255, 292, 182, 300, 190)]
VIEW_W, VIEW_H = 480, 360
CENTRE = (VIEW_W // 2, VIEW_H // 2)
ROTATE, COMM = 2, 40
BARREL_DEGREES_A_SECOND = ROTATE * 1000 / COMM


RANKING, DAMAGE = 1007, 1006
WHITE = (255, 255, 255)
TEAM_MARKS = ((248, 0, 0), (0, 248, 0))  # teams 0 and 1


def panel_rows(picture):
    """What the panel at the right of the view shows in its first three rows:
    the colour at the middle of each team mark and how many white pixels the
    row's text has."""
    rows = []
    for row in range(3):
        top = 5 + 16 * row
        text = sum(1 for p in picture.pixels(VIEW_W + 26, top, VIEW_W + 279, top + 16) if p == WHITE)
        rows.append((picture.rows[top + 8][VIEW_W + 13], text))
    return rows


def settings(name, extra=b""):
    return b"[SETTING]\r\nAppInit=1\r\nMap=duel.mpd\r\nPlayerName=" + name + b"\r\n" + extra


def green_centre(picture):
    """Where the joining player's tank (team 1, tinted pure green) is in the
    view, or None when the view does not show it."""
    xs, ys = [], []
    for y in range(0, VIEW_H, 2):
        row = picture.rows[y]
        for x in range(0, VIEW_W, 2):
            r, g, b = row[x]
            if r == 0 and b == 0 and g >= 40:
                xs.append(x)
                ys.append(y)
    if len(xs) < 20:
        return None
    return sum(xs) / len(xs), sum(ys) / len(ys)


def lit(picture, x, y):
    """Not darkened: the darkening ANDs every colour byte with 0xAA, so a
    darkened patch has none of the bits 0x55 in any pixel; a lit one of a
    textured field has some."""
    for py in range(y - 2, y + 3):
        for px in range(x - 2, x + 3):
            r, g, b = picture.rows[py][px]
            if (r | g | b) & 0x55:
                return True
    return False


def barrel_direction(picture, radius=150):
    """The direction of the host's barrel, in degrees counter-clockwise: the
    middle of the longest undarkened arc on a circle around the view's
    centre, which the wedge ahead of the barrel makes."""
    marks = []
    for degree in range(360):
        a = math.radians(degree)
        marks.append(lit(picture, int(CENTRE[0] + radius * math.cos(a)), int(CENTRE[1] - radius * math.sin(a))))
    if all(marks) or not any(marks):
        return None
    best_start, best_length = 0, 0
    for start in (d for d in range(360) if marks[d] and not marks[d - 1]):
        length = next(n for n in range(1, 361) if not marks[(start + n) % 360])
        if length > best_length:
            best_start, best_length = start, length
    return (best_start + best_length / 2) % 360


def bearing(point):
    return math.degrees(math.atan2(-(point[1] - CENTRE[1]), point[0] - CENTRE[0])) % 360


def turn(degrees):
    return (degrees + 180) % 360 - 180


class TwoGamesBattle(GameTestCase):
    def host_view(self, host, name):
        host.raise_window()
        return host.settled_capture(name)

    def assert_panel_lists_both(self, picture, what):
        (host_mark, host_text), (guest_mark, guest_text), (_, third) = panel_rows(picture)
        self.assertEqual((host_mark, guest_mark), TEAM_MARKS, f"{what}: the team marks of the two rows")
        self.assertGreater(host_text, 30, f"{what}: the host's row")
        self.assertGreater(guest_text, 30, f"{what}: the guest's row")
        self.assertEqual(third, 0, f"{what}: no third row")

    def turn_barrel(self, host, degrees):
        host.raise_window()
        host.hold("Left" if degrees > 0 else "Right", abs(degrees) / BARREL_DEGREES_A_SECOND)

    def find_guest(self, host, name):
        """Turns the host's barrel until its wedge shows the guest's tank;
        returns (its place in the view, the barrel's direction)."""
        for _ in range(6):
            view = self.host_view(host, name)
            guest, barrel = green_centre(view), barrel_direction(view)
            if guest is not None and barrel is not None:
                return guest, barrel
            self.turn_barrel(host, 110)
        self.fail("the host never saw the guest's tank")

    def test_a_battle_between_two_games(self):
        host = Game.in_new_folder(self, name="host")
        guest = Game.in_new_folder(self, name="guest")
        write_map(host.path("duel.mpd"), "duel", 400, 300, DUEL)
        with open(host.path("Brakmor.ini"), "wb") as f:
            f.write(settings(b"host", b"HP=1\r\nNOA=10\r\nRotate=%d\r\nComm=%d\r\n" % (ROTATE, COMM)))
        with open(guest.path("Brakmor.ini"), "wb") as f:
            f.write(b"[SETTING]\r\nAppInit=1\r\nMap=beta.mpd\r\nPlayerName=guest\r\n")

        Game.two_in_a_room(host, guest, "duel", "guest")
        time.sleep(0.5)
        host.raise_window()
        self.assert_panel_lists_both(host.settled_capture("two-games-host-room"), "host")
        guest.raise_window()
        self.assert_panel_lists_both(guest.settled_capture("two-games-guest-room"), "guest")

        # The start: no question (two players, two teams, a base and an area
        # each); both titles count down together.
        # The titles are watched from before the key.
        def start_once_both_seen(_, index, __):
            if index == 1 and not started:
                started.append(True)
                host.keys("F5")
        started = []
        changes = watch_titles([host.window(), guest.window()], "Brakmor - duel - Running", timeout=10,
                               on_change=start_once_both_seen)
        counted = ["Brakmor - duel - Starting..."] + [f"Brakmor - duel - Count down {n}..." for n in (3, 2, 1)] + \
            ["Brakmor - duel - Running"]
        for index, game in enumerate(("host", "guest")):
            self.assertEqual([title for _, i, title in changes if i == index], counted, game)

        # The guest's keys move its tank on the host's screen.
        place, _ = self.find_guest(host, "two-games-host-sees-guest")
        moved = None
        for key in ("w", "s"):
            guest.raise_window()
            guest.hold(key, 0.4)
            place_after, _ = self.find_guest(host, "two-games-host-sees-guest-moved")
            if math.dist(place, place_after) >= 8:
                moved = place_after
                break
        self.assertIsNotNone(moved, f"the guest's tank stayed at {place} on the host's screen")
        guest.raise_window()
        self.assert_panel_lists_both(guest.settled_capture("two-games-guest-running"), "guest in the battle")

        # The host aims at the guest's tank and fires: one hit is enough.
        for _ in range(12):
            place, barrel = self.find_guest(host, "two-games-host-aims")
            off = turn(bearing(place) - barrel)
            print(f"guest at {place}, bearing {bearing(place):.1f}, barrel {barrel:.1f}", file=sys.stderr)
            if abs(off) > 2:
                self.turn_barrel(host, off)
                continue
            host.raise_window()
            host.keys("Return")
            time.sleep(1.0)
            if host.title() == "Brakmor - duel - Game result":
                break
        host.wait_title(r"Brakmor - duel - Game result")
        guest.wait_title(r"Brakmor - duel - Game result")
        host.raise_window()
        host.capture("two-games-host-result")
        guest.raise_window()
        guest.capture("two-games-guest-result")
        host.screenshot("two-games-display")

        # Each game's result window: the host's team first, the guest's
        # second, and the host's hit that destroyed the guest's tank.
        for game in (host, guest):
            wait_until(lambda: probe("visible", game.owned("ゲーム結果"))[0] == 0, what=f"{game.name}'s result")
            self.assertEqual(game.result_rows(RANKING), [("1", "host"), ("2", "guest")], game.name)
            self.assertEqual(game.result_rows(DAMAGE), [("0001", "host", "guest", "1", "○")], game.name)

        self.assertEqual(guest.close(), 0)
        self.assertEqual(host.close(), 0)


if __name__ == "__main__":
    unittest.main()
