#!/usr/bin/env python3
"""Checks every include of the tree against the layer table (cmake/layers.txt).

A file may include headers of its own layer and of the layers its layer uses.
A portable file (outside every win32/ folder, and not a resource script)
includes no Windows header and no header of a win32/ folder. Every file of
the tree belongs to a layer. Prints one line per wrong include and exits 1
when there is any.

    check_layers.py [--root DIR] [--table FILE] [--list-edges]
"""

import argparse
import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".inc", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# System headers that exist only on Windows.
WINDOWS_HEADERS = {
    "windows.h", "windowsx.h", "winsock.h", "winsock2.h", "ws2tcpip.h", "mswsock.h",
    "mmsystem.h", "mmreg.h", "commctrl.h", "commdlg.h", "shellapi.h", "shlobj.h",
    "shlwapi.h", "imm.h", "wincrypt.h", "dpapi.h", "winver.h", "winuser.h", "wingdi.h",
    "winbase.h", "winnt.h", "winerror.h", "objbase.h", "ole2.h", "process.h", "io.h",
    "direct.h", "tchar.h", "richedit.h", "dbt.h", "mmeapi.h", "timeapi.h", "joystickapi.h",
}

# Folders searched for a quoted include after the including file's own folder
# and the root (the resource scripts' include path).
EXTRA_INCLUDE_DIRS = ("game/resources",)


class Layer:
    def __init__(self, name, folders, uses):
        self.name, self.folders, self.uses = name, folders, set(uses)


def read_table(path):
    layers = {}
    with open(path, encoding="utf-8") as table:
        for line in table:
            words = line.split()
            if not words or words[0] != "layer":
                continue
            name, section, folders, uses = words[1], None, [], []
            for word in words[2:]:
                if word in ("folders", "uses"):
                    section = word
                elif section == "folders":
                    folders.append(word.rstrip("/"))
                elif section == "uses":
                    uses.append(word)
            layers[name] = Layer(name, folders, uses)
    for layer in layers.values():
        unknown = layer.uses - layers.keys()
        if unknown:
            raise SystemExit(f"{path}: layer {layer.name} uses unknown layers {sorted(unknown)}")
    return layers


def layer_of(path, layers):
    best, best_length = None, -1
    for layer in layers.values():
        for folder in layer.folders:
            if (path == folder or path.startswith(folder + "/")) and len(folder) > best_length:
                best, best_length = layer, len(folder)
    return best


def is_windows_file(path):
    return path.endswith(".rc") or "/win32/" in "/" + path


def tracked_sources(root):
    try:
        out = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"],
                             cwd=root, capture_output=True, text=True, check=True).stdout
        files = out.split()
    except (OSError, subprocess.CalledProcessError):
        files = []
        for folder, _, names in os.walk(root):
            if "/build" in folder or "/." in folder:
                continue
            files += [os.path.relpath(os.path.join(folder, n), root) for n in names]
    return sorted(f for f in files if f.endswith(SOURCE_SUFFIXES) and os.path.isfile(os.path.join(root, f)))


def resolve(root, including, name):
    candidates = [os.path.join(os.path.dirname(including), name), name]
    candidates += [os.path.join(d, name) for d in EXTRA_INCLUDE_DIRS]
    for candidate in candidates:
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def check(root, layers):
    problems, edges = [], set()
    for path in tracked_sources(root):
        layer = layer_of(path, layers)
        if layer is None:
            problems.append(f"{path}: belongs to no layer of the table")
            continue
        windows_file = is_windows_file(path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            lines = source.readlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quote, name = match.groups()
            where = f"{path}:{number}"
            if quote == "<":
                if not windows_file and name.lower() in WINDOWS_HEADERS:
                    problems.append(f"{where}: portable file includes the Windows header <{name}>")
                continue
            target = resolve(root, path, name)
            if target is None:
                # Generated files (the data set's icons and pictures) are not headers.
                if not name.endswith((".h", ".inc", ".rc")):
                    continue
                problems.append(f'{where}: includes "{name}", which is not in the tree')
                continue
            used = layer_of(target, layers)
            if used is None:
                problems.append(f'{where}: includes "{name}", which belongs to no layer')
                continue
            edges.add((layer.name, used.name))
            if used is not layer and used.name not in layer.uses:
                problems.append(f'{where}: layer {layer.name} includes "{name}" of layer {used.name}, '
                                f"which it may not use")
            if not windows_file and is_windows_file(target):
                problems.append(f'{where}: portable file includes "{name}" of a win32/ folder')
    return problems, edges


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--table", help="the layer table (default: ROOT/cmake/layers.txt)")
    parser.add_argument("--list-edges", action="store_true", help="also print every layer edge found")
    args = parser.parse_args()
    layers = read_table(args.table or os.path.join(args.root, "cmake", "layers.txt"))
    problems, edges = check(args.root, layers)
    if args.list_edges:
        for a, b in sorted(edges):
            if a != b:
                print(f"edge {a} -> {b}")
    for problem in problems:
        print(problem)
    print(f"layer check: {len(problems)} wrong include(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
