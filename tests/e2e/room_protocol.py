"""Bodies of the room protocol's messages, built and read here independently
of the game's code, for the scenarios with the native test peer."""

import struct

CK_GAMESETTING, CK_GAMESETTING_END, CK_PLAYER_LIST, CK_GAME_STATE = 1, 2, 4, 5
CK_GAME_OBJECT, CK_COUNTDOWN, CK_GAME_END, CK_KEEPALIVE, CK_GAME_RESET = 6, 7, 8, 10, 11
CK_SEND_NAME, CK_CONTROL, CK_VERSION, CK_REQ_GAMESETTING = 15, 16, 18, 25
VERSION = bytes([1, 0, 0, 4])
NO_PLAYER = 0xFFFF
WHOLE = 0x10000  # marks a whole divided message among the frames the peer saw
FORWARD = 0x001


def text(value, size):
    return value.encode("cp932")[:size - 1].ljust(size, b"\0")


def send_name(name, password=""):
    return text(name, 33) + text(password, 32)


def read_send_name(body):
    return body[:33].split(b"\0")[0].decode("cp932"), body[33:].split(b"\0")[0].decode("cp932")


def game_setting(map_name, width, height, objects, view=(480, 360), speed=7, noa=5, hp=10, rotate=7, comm=40):
    return struct.pack("<HHBBBBBH", view[0], view[1], 15, speed, noa, hp, rotate, comm) + \
        text(map_name, 11) + struct.pack("<iiI", width, height, objects)


def read_game_setting(body):
    w, h, half, speed, noa, hp, rotate, comm = struct.unpack_from("<HHBBBBBH", body)
    name = body[11:22].split(b"\0")[0].decode("cp932")
    width, height, count = struct.unpack_from("<iiI", body, 22)
    return dict(view=(w, h), speed=speed, noa=noa, hp=hp, rotate=rotate, comm=comm, map=name,
                width=width, height=height, objects=count)


def game_object(index, kind, left, top, right, bottom, hp=0, picture=0, team=255, append=True):
    return struct.pack("<I", index | (0x80000000 if append else 0)) + \
        struct.pack("<BBHBBiiii", kind, hp, picture, 0, team, left, top, right, bottom)


def player_list(players):
    """players: (id, team, name, picture) in list order, all connected."""
    body = struct.pack("<i", len(players))
    for player_id, team, name, picture in players:
        body += struct.pack("<HBI", player_id, team, 1) + text(name, 33) + struct.pack("<B", picture)
    return body


def read_player_list(body):
    n, = struct.unpack_from("<i", body)
    players = []
    for i in range(n):
        at = 4 + 41 * i
        player_id, team, connected = struct.unpack_from("<HBI", body, at)
        name = body[at + 7:at + 40].split(b"\0")[0].decode("cp932")
        players.append((player_id, team, name, body[at + 40]))
    return players


def tank(player_id, x, y, body_angle=0, barrel_angle=0, hp=10, life=0, rank=255):
    """One tank entry of a game state: the id and the moving part of the record."""
    return struct.pack("<HddihhIBBBBBB", player_id, x, y, 300, body_angle, barrel_angle, 0, life, 0, 0, hp, 0, rank)


def game_state(tanks, shells=b"", shell_count=0):
    return struct.pack("<II", len(tanks), shell_count) + b"".join(tanks) + shells


def read_game_state(body):
    """{id: dict(x, y, controls, life, rank)} of a game state."""
    n, s = struct.unpack_from("<II", body)
    tanks = {}
    for i in range(n):
        player_id, x, y, scope, body_angle, barrel_angle, controls, life, sniper, reload, hp, used, rank = \
            struct.unpack_from("<HddihhIBBBBBB", body, 8 + 36 * i)
        tanks[player_id] = dict(x=x, y=y, controls=controls, life=life, hp=hp, rank=rank)
    return tanks


def count(value):
    return struct.pack("<i", value)


def control(bits):
    return struct.pack("<I", bits)
