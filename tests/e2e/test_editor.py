"""The map editor as a map maker uses it: a map opened from the command line,
an object dragged with the mouse, three objects aligned and the alignment
undone, the map saved and then loaded by the game; and a file that is not a
map. Screenshots of the editor with the map open are kept, one of them zoomed
in with the grid shown for the players' guide."""

import os
import shutil
import struct
import unittest

from bkm_e2e import Editor, Game, GameTestCase, Zoomed, dialog_exists, probe, wait_dialog, wait_until, write_map

MAP_PATH = "my maps\\test map.mpd"
MAP_NAME = "e2e対戦"
ID_COUNT, ID_NAME, ID_WIDTH, ID_STATUS = 1016, 1011, 1010, 1019
ID_ALIGN_LEFT, ID_MINI_MAP = 32781, 32771

# (kind, hp, picture, front, team, left, top, right, bottom)
OBJECTS = [
    (0, 1, 0x8004, 0, 0, 40, 40, 104, 104),      # obstacle, tiled
    (0, 1, 6, 0, 0, 200, 60, 260, 120),          # obstacle
    (1, 5, 0x8005, 0, 0, 150, 200, 190, 240),    # destructible obstacle, tiled
    (5, 1, 0x8007, 0, 0, 280, 240, 368, 328),    # team area
    (6, 50, 6, 0, 0, 300, 260, 348, 308),        # team base, over the area
]


def read_objects(path):
    """The object records of a map file, as OBJECTS writes them."""
    with open(path, "rb") as f:
        data = f.read()
    count, = struct.unpack_from("<I", data, 19)
    return [struct.unpack_from("<BBHBBiiii", data, 23 + 22 * i) for i in range(count)]


def moved(record, dx, dy):
    kind, hp, picture, front, team, left, top, right, bottom = record
    return (kind, hp, picture, front, team, left + dx, top + dy, right + dx, bottom + dy)


def centre(record):
    return ((record[5] + record[7]) // 2, (record[6] + record[8]) // 2)


class MapEditor(GameTestCase):
    def open_test_map(self, name):
        editor = Editor.in_new_folder(self, name=name)
        os.makedirs(editor.path("my maps"))
        write_map(editor.path(*MAP_PATH.split("\\")), MAP_NAME, 1000, 800, OBJECTS)
        return editor

    def save_and_read(self, editor, previous):
        """Saves with Ctrl+S and returns the objects once the file has changed."""
        path = editor.path(*MAP_PATH.split("\\"))
        editor.keys("ctrl+s")
        return wait_until(lambda: (o := read_objects(path)) != previous and o, what="the saved map")

    def test_drag_align_undo_save_and_play_the_saved_map(self):
        editor = self.open_test_map("editor")
        editor.start(MAP_PATH)
        self.assertEqual(editor.wait_title(r"Map Editer - Brakmor - \[.*\]"),
                         "Map Editer - Brakmor - [my maps\\test map.mpd]")
        self.assertEqual(editor.field(ID_COUNT), "5")
        self.assertEqual(editor.field(ID_NAME), MAP_NAME)
        self.assertEqual(editor.field(ID_WIDTH), "1000")
        editor.capture("editor-1-map-open")

        # Object 1 dragged by (37, 23) from its centre.
        x, y = centre(OBJECTS[1])
        editor.drag((x, y), (x + 37, y + 23))
        dragged = [OBJECTS[0], moved(OBJECTS[1], 37, 23), *OBJECTS[2:]]
        self.assertEqual(self.save_and_read(editor, OBJECTS), dragged)

        # Objects 0, 2 and the base (the primary, selected last) aligned on the left.
        editor.click(centre(OBJECTS[0]))
        editor.click(centre(OBJECTS[2]), ctrl=True)
        editor.click(centre(OBJECTS[4]), ctrl=True)
        editor.capture("editor-2-three-selected")
        editor.command(ID_ALIGN_LEFT)
        aligned = self.save_and_read(editor, dragged)
        self.assertEqual(aligned, [moved(OBJECTS[0], 260, 0), dragged[1], moved(OBJECTS[2], 150, 0),
                                   OBJECTS[3], OBJECTS[4]])
        editor.capture("editor-3-aligned")

        editor.keys("ctrl+z")
        self.assertEqual(self.save_and_read(editor, aligned), dragged, "the align undone, the drag kept")
        editor.capture("editor-4-align-undone")

        # Zoomed in around view point (100, 100), the grid shown, the dragged
        # object selected: the status line says so in Japanese.
        editor.zoom_in_at((100, 100))
        editor.keys("ctrl+g")
        editor.click(Zoomed.around((100, 100), 150).view(centre(dragged[1])))
        status = "X 267 Y 113 | 選択 1: (237, 83) 60×60 | 150% | グリッド 50"
        wait_until(lambda: editor.field(ID_STATUS) == status, what=f"the status line (last: {editor.field(ID_STATUS)!r})")
        editor.capture("editor-6-zoom-grid")

        editor.command(ID_MINI_MAP)
        mini = wait_until(lambda: probe("titled", "縮小マップ")[1].split(), what="the mini map")
        editor.capture("editor-5-mini-map", "#" + mini[0])
        self.assertEqual(editor.close(), 0)

        game = Game.in_new_folder(self, with_package=False, name="editor-game")
        os.makedirs(game.path("my maps"))
        shutil.copy(editor.path(*MAP_PATH.split("\\")), game.path("my maps"))
        with open(game.path("Brakmor.ini"), "wb") as f:
            f.write(f"[SETTING]\r\nAppInit=1\r\nMap={MAP_PATH}\r\n".encode("cp932"))
        game.start()
        self.assertEqual(game.wait_title(r"Brakmor - .* - IDLE"), f"Brakmor - {MAP_NAME} - IDLE")
        self.assertEqual(game.close(), 0)

    def test_a_file_that_is_not_a_map_gives_the_message_and_an_empty_editor(self):
        editor = Editor.in_new_folder(self, name="editor-not-a-map")
        os.makedirs(editor.path("my maps"))
        with open(editor.path("my maps", "broken map.mpd"), "wb") as f:
            f.write(b"this is not a map file at all")
        editor.start("my maps\\broken map.mpd")
        wait_dialog("my maps\\broken map.mpd")
        self.assertEqual(probe("message", "my maps\\broken map.mpd"), (0, "指定されたファイルの読み込みに失敗しました。"))
        probe("click", "my maps\\broken map.mpd", 1, check=True)
        wait_until(lambda: not dialog_exists("my maps\\broken map.mpd"), what="the message to close")
        self.assertEqual(editor.wait_title(r"Map Editer - Brakmor -.*"), Editor.TITLE)
        self.assertEqual(editor.field(ID_COUNT), "0")
        self.assertEqual(editor.field(ID_WIDTH), "500")
        self.assertEqual(editor.close(), 0)


if __name__ == "__main__":
    unittest.main()
