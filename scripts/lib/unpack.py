#!/usr/bin/env python3
"""Unpacks the Windows package over a player's copy of it, keeping the
player's work: a file the player changed since the last unpack stays as the
player left it (one line says which), the settings file and the error log are
never written, and files the package does not hold (maps the player made) are
not touched.

    unpack.py ZIP OUT     unpacks ZIP (whose files lie under Brakmor/) into OUT

What the last unpack wrote is recorded beside the folder, in OUT/Brakmor.unpacked
(a path and the SHA-256 of its content a line): a file whose content is still
what was recorded there is the package's own and is replaced. Without a record
(a copy unpacked before there was one) a map that differs from the package's
is taken for the player's; other files are replaced.
"""

import hashlib
import os
import sys
import zipfile

NEVER_WRITTEN = {"Brakmor/Brakmor.ini", "Brakmor/bkm_error.log"}
RECORD = "Brakmor.unpacked"
SHOWN = 5  # changed files named in the line; the rest are counted


def digest(data):
    return hashlib.sha256(data).hexdigest()


def file_digest(path):
    try:
        with open(path, "rb") as f:
            return digest(f.read())
    except FileNotFoundError:
        return None


def read_record(path):
    record = {}
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                value, _, name = line.rstrip("\n").partition(" ")
                if name:
                    record[name] = value
    except FileNotFoundError:
        pass
    return record


def write_atomically(path, data, mode="wb"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    temporary = path + ".unpacking"
    with open(temporary, mode) as f:
        f.write(data)
    os.replace(temporary, path)


def safe_name(name):
    """A member's path inside the package folder, or None for one that would
    leave it."""
    parts = name.split("/")
    if not name.startswith("Brakmor/") or name.startswith("/") or ".." in parts or "\\" in name:
        return None
    return name


def unpack(zip_path, out):
    previous = read_record(os.path.join(out, RECORD))
    record, kept = {}, []
    with zipfile.ZipFile(zip_path) as package:
        for member in package.infolist():
            name = safe_name(member.filename)
            if name is None or member.is_dir() or name in NEVER_WRITTEN:
                continue
            data = package.read(member)
            new = digest(data)
            target = os.path.join(out, *name.split("/"))
            present = file_digest(target)
            ours = previous.get(name)
            players = present not in (None, new) and (
                present != ours if ours is not None else name.lower().endswith(".mpd"))
            if players:
                kept.append(name[len("Brakmor/"):])
                record[name] = ours or new
                continue
            if present != new:
                write_atomically(target, data)
            record[name] = new
    write_atomically(os.path.join(out, RECORD),
                     "".join(f"{value} {name}\n" for name, value in sorted(record.items())), "w")
    return kept


def main():
    if len(sys.argv) != 3:
        print("usage: unpack.py ZIP OUT", file=sys.stderr)
        return 2
    kept = unpack(sys.argv[1], sys.argv[2])
    if kept:
        named = ", ".join(kept[:SHOWN]) + (f" and {len(kept) - SHOWN} more" if len(kept) > SHOWN else "")
        print(f"play: kept your changed {named} (the package's copy is not unpacked over it)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
