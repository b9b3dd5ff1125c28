#!/usr/bin/env python3
"""The include check on small trees: each wrong include it must catch, and
the includes it must let through."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

TABLE = """\
layer base   folders common
layer net    folders game/net    uses base
layer app    folders game/shell  uses net base
"""

GOOD = {
    "common/bytes.h": "#pragma once\n#include <cstdint>\n",
    "common/win32/owners.h": "#include <windows.h>\n#include \"common/bytes.h\"\n",
    "game/net/wire.h": "#include \"common/bytes.h\"\n",
    "game/net/win32/port.cpp": "#include <winsock2.h>\n#include \"common/win32/owners.h\"\n#include \"game/net/wire.h\"\n",
    "game/shell/main.cpp": "#include \"game/net/wire.h\"\n#include \"icon.ico\"\n",
    "game/shell/win32/app.rc": "#include <windows.h>\n#include \"game/net/wire.h\"\n",
}


def run(files):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "cmake"))
        with open(os.path.join(root, "cmake", "layers.txt"), "w") as f:
            f.write(TABLE)
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECKER, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stdout


class LayerCheck(unittest.TestCase):
    def test_includes_along_the_table_pass(self):
        code, out = run(GOOD)
        self.assertEqual(code, 0, out)

    def test_each_wrong_include_fails_and_is_named(self):
        cases = [
            ("game/net/host.cpp", "#include \"game/shell/main.cpp\"\n", "layer net includes"),
            ("common/map.cpp", "#include \"game/net/wire.h\"\n", "layer base includes"),
            ("game/net/frame.cpp", "#include <windows.h>\n", "Windows header"),
            ("game/shell/commands.cpp", "#include \"game/net/win32/port.cpp\"\n", "of a win32/ folder"),
            ("game/net/x.cpp", "#include \"game/net/missing.h\"\n", "not in the tree"),
            ("outside/tool.cpp", "int x;\n", "belongs to no layer"),
        ]
        for path, text, says in cases:
            with self.subTest(path=path):
                code, out = run({**GOOD, path: text})
                self.assertEqual(code, 1, out)
                self.assertIn(path, out)
                self.assertIn(says, out)


if __name__ == "__main__":
    unittest.main()
