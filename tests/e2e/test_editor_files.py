"""The map editor and the game on an English Windows (ANSI code page 1252)
with a map in a folder with a Japanese name: the editor opens it from the
command line, zooms in with Ctrl and the wheel, shows the grid and a drag
snaps an object to it, and the map is saved; then the folder's disk is full,
the next save (of a second snapped drag) fails with the message and the old
file stays byte for byte with nothing left beside it; with room again the
same save succeeds, and the map is among the recent ones. The game, also in
English, loads the map through its Shift-JIS Map setting. The disk is a small
tmpfs mounted on the map's folder, in the scenario's own mount namespace when
it has one: without root the folder is a plain one and the full disk is
skipped (the test then says so)."""

import errno
import os
import struct
import subprocess
import unittest

from bkm_e2e import Editor, Game, GameTestCase, Zoomed, dialog_exists, probe, read_ini, wait_dialog, wait_until, write_map

ENGLISH = {"LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8"}
FOLDER = "地図 フォルダ"
MAP_FILE = "砂漠の戦場.mpd"
MAP_PATH = f"{FOLDER}\\{MAP_FILE}"
MAP_NAME = "砂漠の戦場"
ID_COUNT, ID_STATUS = 1016, 1019
SAVE_FAILED = "ファイルへの保存に失敗しました。"
OBJECTS = [
    (0, 1, 0x8004, 0, 0, 40, 40, 104, 104),      # obstacle, tiled
    (0, 1, 6, 0, 0, 200, 60, 260, 120),          # obstacle: the one dragged
    (1, 5, 0x8005, 0, 0, 150, 200, 190, 240),    # destructible obstacle, tiled
    (5, 1, 0x8007, 0, 0, 280, 300, 368, 388),    # team area
    (6, 50, 6, 0, 0, 300, 320, 348, 368),        # team base, over the area
]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def objects_of(data):
    count, = struct.unpack_from("<I", data, 19)
    return [struct.unpack_from("<BBHBBiiii", data, 23 + 22 * i) for i in range(count)]


def centre(record):
    return ((record[5] + record[7]) // 2, (record[6] + record[8]) // 2)


def moved(record, dx, dy):
    kind, hp, picture, front, team, left, top, right, bottom = record
    return (kind, hp, picture, front, team, left + dx, top + dy, right + dx, bottom + dy)


def with_second_at(corner):
    """OBJECTS with the dragged one's left-top corner at `corner`."""
    left, top = OBJECTS[1][5:7]
    return [OBJECTS[0], moved(OBJECTS[1], corner[0] - left, corner[1] - top), *OBJECTS[2:]]


def fill(folder):
    """Writes a file into `folder` until its disk is full; returns its path."""
    path = os.path.join(folder, "filler")
    with open(path, "wb", buffering=0) as f:
        try:
            while True:
                f.write(b"\0" * 4096)
        except OSError as e:
            if e.errno != errno.ENOSPC:
                raise
    return path


class EditorFiles(GameTestCase):
    def setUp(self):
        super().setUp()
        self.assertIn("en_US.utf8", subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout,
                      "scripts/setup.sh generates the English locale")

    def wait_status(self, text):
        """Waits for the status line below the map view to show `text`."""
        editor = self.editor
        wait_until(lambda: text in (editor.field(ID_STATUS) or ""),
                   what=f"{text!r} in the status line (last: {editor.field(ID_STATUS)!r})")

    def mount_small_disk(self, folder):
        """A 256 KiB tmpfs on `folder`, unmounted when the test ends; False
        (and a plain folder) when not root."""
        os.makedirs(folder)
        if os.geteuid() != 0:
            return False
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0777", "tmpfs", folder], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", folder])
        return True

    def fail_a_save_on_a_full_disk(self, editor, folder, path, move, after):
        """Fills the disk, makes the change `move` and saves: the message,
        and the old file byte for byte with nothing beside it; then with room
        the same save succeeds with the objects `after`."""
        kept = read_bytes(path)
        filler = fill(folder)
        move()
        editor.keys("ctrl+s")
        wait_dialog("BKMME")
        self.assertEqual(probe("message", "BKMME"), (0, SAVE_FAILED))
        editor.capture("editor-files-2-save-failed")
        self.assertEqual(read_bytes(path), kept, "the old map stays byte for byte")
        self.assertEqual(sorted(os.listdir(folder)), sorted([MAP_FILE, "filler"]), "nothing is left beside it")
        probe("click", "BKMME", 1, check=True)
        wait_until(lambda: not dialog_exists("BKMME"), what="the message to close")

        os.remove(filler)
        self.assertEqual(editor.title(), f"Map Editer - Brakmor - [{MAP_PATH}]", "the map keeps its file")
        editor.keys("ctrl+s")
        wait_until(lambda: objects_of(read_bytes(path)) == after, what="the save with room again")
        self.assertEqual(sorted(os.listdir(folder)), [MAP_FILE])

    def test_a_japanese_folder_in_english_and_a_failed_save_that_keeps_the_old_map(self):
        editor = self.editor = Editor.in_new_folder(self, name="editor-files")
        folder = editor.path(FOLDER)
        small_disk = self.mount_small_disk(folder)
        path = os.path.join(folder, MAP_FILE)
        write_map(path, MAP_NAME, 1000, 800, OBJECTS)

        editor.start(MAP_PATH, env=ENGLISH)
        self.assertEqual(editor.wait_title(r"Map Editer - Brakmor - \[.*\]"), f"Map Editer - Brakmor - [{MAP_PATH}]")
        self.assertEqual(editor.field(ID_COUNT), str(len(OBJECTS)))
        editor.capture("editor-files-1-japanese-folder")

        # 150 % around view point (100, 100), then the grid of 50 (Ctrl+G).
        editor.click((420, 20))  # the view's focus, on no object
        editor.zoom_in_at((100, 100))
        self.wait_status("150%")
        editor.keys("ctrl+g")
        self.wait_status("グリッド 50")
        zoomed = Zoomed.around((100, 100), 150)
        # The object grabbed at its centre and let go where its corner would
        # be (267, 183): it lands on the grid point (250, 200).
        grab = centre(OBJECTS[1])
        offset = (grab[0] - OBJECTS[1][5], grab[1] - OBJECTS[1][6])
        editor.drag(zoomed.view(grab), zoomed.view((267 + offset[0], 183 + offset[1])))
        self.wait_status("選択 1: (250, 200) 60×60")
        editor.capture("editor-files-3-zoom-grid")
        editor.keys("ctrl+s")
        dragged = with_second_at((250, 200))
        wait_until(lambda: objects_of(read_bytes(path)) == dragged, what="the snapped map saved")

        def one_step_left_and_down():
            """The object dragged from its new centre one grid step left and down."""
            x, y = 250 + offset[0], 200 + offset[1]
            editor.drag(zoomed.view((x, y)), zoomed.view((x - 50, y + 50)))
            self.wait_status("選択 1: (200, 250) 60×60")

        if small_disk:
            self.fail_a_save_on_a_full_disk(editor, folder, path, one_step_left_and_down, with_second_at((200, 250)))
        self.assertEqual(editor.close(), 0)
        # The recent maps, kept beside the editor in UTF-8, name the folder as it is.
        with open(editor.path("BKMME.ini"), encoding="utf-8") as f:
            recent = [line.split("=", 1)[1] for line in f.read().splitlines() if line.startswith("Recent")]
        self.assertEqual(len(recent), 1)
        self.assertTrue(recent[0].endswith(f"\\{FOLDER}\\{MAP_FILE}"), recent)

        game = Game.in_new_folder(self, with_package=False, name="editor-files-game")
        os.makedirs(game.path(FOLDER))
        with open(game.path(FOLDER, MAP_FILE), "wb") as f:
            f.write(read_bytes(path))
        with open(game.path("Brakmor.ini"), "wb") as f:
            f.write(f"[SETTING]\r\nAppInit=1\r\nMap={MAP_PATH}\r\n".encode("cp932"))
        game.start(env=ENGLISH)
        self.assertEqual(game.wait_title(r"Brakmor - .* - IDLE"), f"Brakmor - {MAP_NAME} - IDLE")
        self.assertEqual(game.close(), 0)
        self.assertEqual(read_ini(game.path("Brakmor.ini"))["SETTING"]["Map"], MAP_PATH,
                         "the setting keeps its Shift-JIS bytes")
        if not small_disk:
            self.skipTest("the full disk needs a tmpfs, which only root may mount: that part did not run")


if __name__ == "__main__":
    unittest.main()
